package qelt.trace.report;

/**
 * Names in the line formats of the reports (cpu.txt, cpu-earlier.txt,
 * threads-cpu.txt, heap.txt, sites/, site-ages/, a window's calls.txt,
 * classes.txt), both ways. A name from the profiled program may hold any
 * character, and a line feed in it would end its line, so the writer puts
 * each control character (below U+0020, and U+007F) as an escape: "\n",
 * "\r", "\t", or "\x" and two hex digits. A backslash is doubled only
 * where it would otherwise begin an escape: before "n", "r", "t", "x", a
 * backslash or a control character. Every other name is written as it
 * is, so the reports of older agents, which wrote every name unchanged,
 * read the same unless a name held a backslash before one of those.
 */
public final class LineNames {
    private LineNames() {}

    private static final String HEX = "0123456789ABCDEF";

    /** The name a field of a report line stands for. */
    public static String decode(String field) {
        int backslash = field.indexOf('\\');
        if (backslash < 0) return field;
        StringBuilder name = new StringBuilder(field.length());
        name.append(field, 0, backslash);
        for (int i = backslash; i < field.length(); i++) {
            char c = field.charAt(i);
            int escape = c == '\\' ? escapeLength(field, i) : 0;
            if (escape == 0) {
                name.append(c);
                continue;
            }
            char next = field.charAt(i + 1);
            name.append(next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next == '\\' ? '\\'
                    : (char) Integer.parseInt(field.substring(i + 2, i + 4), 16));
            i += escape - 1;
        }
        return name.toString();
    }

    /** The name as the agent writes it into a line. */
    public static String encode(String name) {
        StringBuilder field = null;
        for (int i = 0; i < name.length(); i++) {
            char c = name.charAt(i);
            boolean escaped = isControl(c)
                    || c == '\\' && i + 1 < name.length() && escapedAfterBackslash(name.charAt(i + 1));
            if (!escaped) {
                if (field != null) field.append(c);
                continue;
            }
            if (field == null) field = new StringBuilder(name.length() + 8).append(name, 0, i);
            appendEscape(field, c);
        }
        return field == null ? name : field.toString();
    }

    /** The length of the escape at field[at], a backslash, or 0 when it begins none. */
    private static int escapeLength(String field, int at) {
        if (at + 1 >= field.length()) return 0;
        char next = field.charAt(at + 1);
        if (next == 'n' || next == 'r' || next == 't' || next == '\\') return 2;
        boolean hex = next == 'x' && at + 3 < field.length() && isHexDigit(field.charAt(at + 2))
                && isHexDigit(field.charAt(at + 3));
        return hex ? 4 : 0;
    }

    private static boolean isHexDigit(char c) {
        return c >= '0' && c <= '9' || c >= 'a' && c <= 'f' || c >= 'A' && c <= 'F';
    }

    private static boolean isControl(char c) {
        return c < 0x20 || c == 0x7f;
    }

    private static boolean escapedAfterBackslash(char c) {
        return c == 'n' || c == 'r' || c == 't' || c == 'x' || c == '\\' || isControl(c);
    }

    private static void appendEscape(StringBuilder field, char c) {
        switch (c) {
            case '\\': field.append("\\\\"); break;
            case '\n': field.append("\\n"); break;
            case '\r': field.append("\\r"); break;
            case '\t': field.append("\\t"); break;
            default: field.append("\\x").append(HEX.charAt(c >> 4)).append(HEX.charAt(c & 0xF));
        }
    }
}
