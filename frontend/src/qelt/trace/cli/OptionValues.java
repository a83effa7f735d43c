package qelt.trace.cli;

import qelt.trace.report.FileMode;

/** The values of the options and the pid, each checked: a bad one is a Failure saying what is wanted. */
final class OptionValues {
    private OptionValues() {}

    static long pid(String word) {
        if (!word.matches("[0-9]{1,10}") || Long.parseLong(word) == 0) {
            throw new Failure(word + " is not a process id");
        }
        return Long.parseLong(word);
    }

    static long duration(String value) {
        Long millis = DurationText.millis(value);
        if (millis == null) throw new Failure("bad --duration " + value + ": give 500ms, 30s, 2m or a number of seconds");
        if (millis == 0) throw new Failure("bad --duration " + value + ": it must be longer than nothing");
        return millis;
    }

    static long timeout(String value) {
        Long millis = DurationText.millis(value);
        if (millis == null) throw new Failure("bad --timeout " + value + ": give 500ms, 30s, 2m or a number of seconds");
        if (millis == 0) throw new Failure("bad --timeout " + value + ": it must be longer than nothing");
        return millis;
    }

    /** Whole seconds, 0 for no snapshots. */
    static long interval(String value) {
        Long millis = DurationText.millis(value);
        if (millis == null || millis % 1000 != 0) {
            throw new Failure("bad --interval " + value + ": give a whole number of seconds (0 for none)");
        }
        return millis / 1000;
    }

    /** A size in bytes as the agent takes it: digits with k, m or g, below 2g; 0 for every allocation. */
    static String heapSampling(String value) {
        if (!value.matches("[0-9]{1,10}[kKmMgG]?")) {
            throw new Failure("bad --heap-sampling " + value + ": give a size in bytes such as 4096, 512k or 1m");
        }
        char unit = Character.toLowerCase(value.charAt(value.length() - 1));
        long scale = unit == 'k' ? 1L << 10 : unit == 'm' ? 1L << 20 : unit == 'g' ? 1L << 30 : 1;
        String digits = Character.isDigit(unit) ? value : value.substring(0, value.length() - 1);
        if (Long.parseLong(digits) * scale >= 1L << 31) {
            throw new Failure("bad --heap-sampling " + value + ": it must be below 2g");
        }
        return value;
    }

    /** The mode of the reports' files, as the agent takes it (qelt.trace.mode). */
    static FileMode mode(String value) {
        FileMode mode = FileMode.parse(value);
        if (mode == null) throw new Failure("bad --mode " + value + ": give " + FileMode.EXPECTED);
        return mode;
    }

    static String folder(String value) {
        if (value.isEmpty()) throw new Failure("bad --out: give a folder");
        return value;
    }
}
