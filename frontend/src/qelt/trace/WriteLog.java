package qelt.trace;

import java.io.IOException;
import qelt.trace.report.SystemReason;

/**
 * What one write of the reports has to tell: the lines of the reports that
 * failed, and of the writing done. A loud log says each line on standard
 * error as it comes, as the exit and a dump do; a quiet one keeps them back
 * for its caller to tell the write in one line, or not at all when all went
 * well (a snapshot, taken every few seconds). Either keeps the first
 * failure for the reply.
 */
final class WriteLog {
    static final String PREFIX = "Quarnel: ";

    private final boolean loud;
    private CharSequence firstFailure;
    private int failures;

    WriteLog(boolean loud) {
        this.loud = loud;
    }

    /** A line, starting with "Quarnel: ", that says what could not be written. */
    void failed(CharSequence line) {
        if (firstFailure == null) firstFailure = line;
        failures++;
        if (loud) say(line);
    }

    /** A line that says what was written. */
    void done(CharSequence line) {
        if (loud) say(line);
    }

    boolean failedAny() {
        return failures > 0;
    }

    int failures() {
        return failures;
    }

    /** The first failure without the "Quarnel: " its line starts with, or "" when none. */
    String firstFailure() {
        if (firstFailure == null) return "";
        String line = firstFailure.toString();
        return line.startsWith(PREFIX) ? line.substring(PREFIX.length()) : line;
    }

    /**
     * A failure as one line: a file's with the system's reason ("/x: Permission denied"), the front
     * end's own as said, anything else with its class ("java.lang.OutOfMemoryError: ...").
     */
    static String reason(Throwable failure) {
        return failure instanceof IOException ? SystemReason.of(failure) : failure.toString();
    }

    /** Tells a line that starts with "Quarnel: " and returns the reply for it: "error " and the rest. */
    static String toldError(String line) {
        say(line);
        return "error " + line.substring(PREFIX.length());
    }

    /** One line on standard error; with no room even for that, nothing. */
    static void say(CharSequence line) {
        try {
            System.err.println(line);
        } catch (RuntimeException | VirtualMachineError noRoom) {
            // Nothing more can be said.
        }
    }
}
