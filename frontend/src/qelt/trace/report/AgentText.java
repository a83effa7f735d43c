package qelt.trace.report;

/**
 * The one encoding of the agent's texts, both ways. The agent writes the
 * names the JVM gives it unchanged, and the JVM gives modified UTF-8: UTF-8
 * but for NUL, written as the two bytes C0 80, and for a character beyond
 * U+FFFF, written as its two surrogates of three bytes each. Every text the
 * front end reads from the agent or its reports is decoded here, and every
 * text handed to the agent is encoded here, so a name read and handed back
 * is the agent's bytes exactly.
 */
public final class AgentText {
    private AgentText() {}

    private static final char UNREADABLE = '\uFFFD';

    public static String decode(byte[] bytes) {
        return decode(bytes, 0, bytes.length);
    }

    /**
     * The text of bytes[from, to). A byte that begins no well-formed sequence
     * reads as U+FFFD. The four-byte sequences of standard UTF-8, which the
     * JVM never writes, are read too, for reports written by hand.
     */
    public static String decode(byte[] bytes, int from, int to) {
        StringBuilder text = new StringBuilder(to - from);
        int at = from;
        while (at < to) {
            int lead = bytes[at] & 0xFF;
            if (lead < 0x80) {
                text.append((char) lead);
                at++;
                continue;
            }
            int length = lead < 0xC0 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
            int codePoint = length == 0 ? -1 : codePoint(bytes, at, to, length);
            if (codePoint < 0) {
                text.append(UNREADABLE);
                at++;
            } else {
                text.appendCodePoint(codePoint);
                at += length;
            }
        }
        return text.toString();
    }

    /**
     * The code point of the sequence of two to four bytes at bytes[at], or -1
     * when it is cut short, overlong or out of range.
     */
    private static int codePoint(byte[] bytes, int at, int to, int length) {
        if (at + length > to) return -1;
        int lead = bytes[at] & 0xFF;
        int value = lead & (0x7F >> length);
        for (int i = 1; i < length; i++) {
            int next = bytes[at + i] & 0xFF;
            if ((next & 0xC0) != 0x80) return -1;
            value = value << 6 | (next & 0x3F);
        }
        switch (length) {
            case 2: return value >= 0x80 || (lead == 0xC0 && value == 0) ? value : -1; // C0 80 is NUL
            case 3: return value >= 0x800 ? value : -1; // surrogates too: U+10000 and up come as two
            default: return value >= 0x10000 && value <= 0x10FFFF ? value : -1;
        }
    }

    /** The text as the JVM writes it: each char (each surrogate alone) in one to three bytes, NUL in two. */
    public static byte[] encode(String text) {
        int size = 0;
        for (int i = 0; i < text.length(); i++) size += encodedLength(text.charAt(i));
        byte[] bytes = new byte[size];
        int at = 0;
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            switch (encodedLength(c)) {
                case 1:
                    bytes[at++] = (byte) c;
                    break;
                case 2:
                    bytes[at++] = (byte) (0xC0 | c >> 6);
                    bytes[at++] = (byte) (0x80 | (c & 0x3F));
                    break;
                default:
                    bytes[at++] = (byte) (0xE0 | c >> 12);
                    bytes[at++] = (byte) (0x80 | (c >> 6 & 0x3F));
                    bytes[at++] = (byte) (0x80 | (c & 0x3F));
            }
        }
        return bytes;
    }

    private static int encodedLength(char c) {
        return c != 0 && c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    }
}
