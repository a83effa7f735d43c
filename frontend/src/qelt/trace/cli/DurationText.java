package qelt.trace.cli;

/** Durations as the user writes them: 500ms, 30s, 2m, or a bare number of seconds. */
final class DurationText {
    private DurationText() {}

    /** The duration in milliseconds, or null when the text is none of the accepted forms. */
    static Long millis(String text) {
        String digits = text;
        long unit = 1000;
        if (text.endsWith("ms")) {
            digits = text.substring(0, text.length() - 2);
            unit = 1;
        } else if (text.endsWith("s")) {
            digits = text.substring(0, text.length() - 1);
        } else if (text.endsWith("m")) {
            digits = text.substring(0, text.length() - 1);
            unit = 60_000;
        }
        if (digits.isEmpty() || digits.length() > 12 || !allDigits(digits)) return null;
        return Long.parseLong(digits) * unit;
    }

    /** "7s", "2m05s": how the progress line shows a time. */
    static String format(long millis) {
        long seconds = millis / 1000;
        if (seconds < 60) return seconds + "s";
        long rest = seconds % 60;
        return (seconds / 60) + "m" + (rest < 10 ? "0" : "") + rest + "s";
    }

    private static boolean allDigits(String text) {
        for (int i = 0; i < text.length(); i++) {
            if (text.charAt(i) < '0' || text.charAt(i) > '9') return false;
        }
        return true;
    }
}
