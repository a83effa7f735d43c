package qelt.trace.report;

import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.Charset;
import java.nio.charset.CharsetEncoder;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.List;
import java.util.regex.Pattern;

/** Where the allocation-site tree of a type is saved: sites/ and a file name made from the type's. */
public final class SiteFiles {
    private SiteFiles() {}

    public static final String FOLDER = "sites";

    /** The most bytes a file name may have. */
    static final int MOST_BYTES = 255;
    private static final String SUFFIX = ".txt";
    private static final int HASH_DIGITS = 24;
    private static final Pattern HASHED = Pattern.compile(".*~[0-9a-f]{" + HASH_DIGITS + "}");

    /**
     * The type's name, its characters as they are, plus ".txt", where the
     * folder can hold that name unchanged. What a path cannot hold is
     * replaced by '_': separators, control characters, and characters that
     * the JVM's encoding of file names (from the locale: no letter outside
     * ASCII under LANG=C) has no bytes for, which it would write as '?'. A
     * name so changed, or too long for a file name (255 bytes), is cut to
     * fit and followed by "~" and 24 hex digits of a hash of the whole type
     * name, so that two types never share a file; so is a name that itself
     * ends in "~" and 24 such digits, which no unchanged name then does.
     */
    public static String fileName(String type) {
        Charset charset = fileNameCharset();
        String readable = readable(type, charset.newEncoder());
        boolean unchanged = readable.equals(type) && !HASHED.matcher(readable).matches();
        if (unchanged && bytes(readable + SUFFIX, charset) <= MOST_BYTES) return readable + SUFFIX;
        String hash = "~" + hash(type) + SUFFIX;
        return cut(readable, MOST_BYTES - hash.length(), charset) + hash;
    }

    /**
     * The names a saved tree of the type may have, the one it is written
     * under first: folders written before long and changed names were given
     * a hash hold it under the readable name alone.
     */
    static List<String> savedNames(String type) {
        List<String> names = new ArrayList<>(2);
        names.add(fileName(type));
        String before = readable(type, fileNameCharset().newEncoder()) + SUFFIX;
        if (!names.contains(before)) names.add(before);
        return names;
    }

    private static String readable(String type, CharsetEncoder encoder) {
        StringBuilder name = new StringBuilder(type.length());
        for (int i = 0; i < type.length(); ) {
            int c = type.codePointAt(i);
            String character = type.substring(i, i + Character.charCount(c));
            boolean kept = c != '/' && c != '\\' && c >= ' ' && (c < 0x80 || encoder.canEncode(character));
            name.append(kept ? character : "_");
            i += character.length();
        }
        return name.toString();
    }

    /** The longest front of the name, whole characters, that takes at most most bytes. */
    private static String cut(String name, int most, Charset charset) {
        int used = 0;
        int end = 0;
        while (end < name.length()) {
            int next = end + Character.charCount(name.codePointAt(end));
            used += bytes(name.substring(end, next), charset);
            if (used > most) break;
            end = next;
        }
        return name.substring(0, end);
    }

    private static int bytes(String text, Charset charset) {
        try {
            ByteBuffer encoded = charset.newEncoder().encode(CharBuffer.wrap(text));
            return encoded.remaining();
        } catch (CharacterCodingException unencodable) {
            return text.length() * 4; // never for a readable name, whose characters all encode
        }
    }

    /** Hex digits of the SHA-256 of the agent's bytes of the name. */
    private static String hash(String type) {
        try {
            byte[] digest = MessageDigest.getInstance("SHA-256").digest(AgentText.encode(type));
            StringBuilder hex = new StringBuilder(HASH_DIGITS);
            for (int i = 0; i < HASH_DIGITS / 2; i++) hex.append(String.format("%02x", digest[i] & 0xFF));
            return hex.toString();
        } catch (NoSuchAlgorithmException everyJvmHasIt) {
            throw new IllegalStateException(everyJvmHasIt);
        }
    }

    private static Charset fileNameCharset() {
        String name = System.getProperty("sun.jnu.encoding");
        try {
            return name == null ? Charset.defaultCharset() : Charset.forName(name);
        } catch (IllegalArgumentException unknown) {
            return Charset.defaultCharset();
        }
    }
}
