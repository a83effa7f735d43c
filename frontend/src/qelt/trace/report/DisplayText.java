package qelt.trace.report;

import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.CharsetDecoder;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;

/**
 * The reports are 8-bit byte strings, read one byte a character (ISO-8859-1)
 * so that names stay exactly as the agent wrote them, and file names derived
 * from them match the front end's. For people the bytes are shown as UTF-8,
 * which is what the JVM hands out for names, when they are valid UTF-8.
 */
final class DisplayText {
    private DisplayText() {}

    static String of(String bytes) {
        if (isAscii(bytes)) return bytes;
        CharsetDecoder decoder = StandardCharsets.UTF_8.newDecoder()
                .onMalformedInput(CodingErrorAction.REPORT)
                .onUnmappableCharacter(CodingErrorAction.REPORT);
        try {
            CharBuffer decoded = decoder.decode(ByteBuffer.wrap(bytes.getBytes(StandardCharsets.ISO_8859_1)));
            return decoded.toString();
        } catch (CharacterCodingException notUtf8) {
            return bytes;
        }
    }

    private static boolean isAscii(String text) {
        for (int i = 0; i < text.length(); i++) {
            if (text.charAt(i) >= 0x80) return false;
        }
        return true;
    }
}
