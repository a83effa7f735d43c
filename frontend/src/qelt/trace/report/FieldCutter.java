package qelt.trace.report;

/**
 * Cuts the fields of one report line from both ends. The names inside a
 * line come from the profiled program and may hold the separator
 * themselves, so the fields of known shape are taken from the front and the
 * back, and whatever stays in the middle is the name.
 */
final class FieldCutter {
    private final String line;
    private final char separator;
    private int start;
    private int end;

    FieldCutter(String line, char separator) {
        this.line = line;
        this.separator = separator;
        this.end = line.length();
    }

    /** The next field from the front, or null when no separator is left. */
    String first() {
        int at = line.indexOf(separator, start);
        if (at < 0 || at >= end) return null;
        String field = line.substring(start, at);
        start = at + 1;
        return field;
    }

    /** The next field from the back, or null when no separator is left. */
    String last() {
        if (end == 0) return null;
        int at = line.lastIndexOf(separator, end - 1);
        if (at < start) return null;
        String field = line.substring(at + 1, end);
        end = at;
        return field;
    }

    /** What lies between the fields taken so far. */
    String middle() {
        return line.substring(start, end);
    }

    /** A decimal field, or null when it is missing or not a number. */
    static Long number(String field) {
        if (field == null) return null;
        try {
            return Long.valueOf(Long.parseLong(field));
        } catch (NumberFormatException notANumber) {
            return null;
        }
    }
}
