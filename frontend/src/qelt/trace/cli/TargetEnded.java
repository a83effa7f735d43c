package qelt.trace.cli;

import java.io.File;

/**
 * The target ended while it was profiled: it wrote its reports at its exit,
 * as a JVM with the agent does. The line that says so goes to stderr, the
 * page's path to stdout as after a whole profile, and the exit status is
 * EXIT_STATUS, so that a script tells a cut profile from a whole one and
 * from a failure. A target that wrote no page (killed, crashed) is a Failure.
 */
final class TargetEnded extends RuntimeException {
    private static final long serialVersionUID = 1L;

    static final int EXIT_STATUS = 3;

    /** The path of the report page the target wrote. */
    final String page;

    private TargetEnded(String message, String page) {
        super(message, null, false, false);
        this.page = page;
    }

    /** waited: milliseconds into the profile, or -1 when it ended as the profile did. */
    static RuntimeException after(long pid, long waited, long durationMillis, File folder) {
        String when = waited >= 0
            ? " after " + DurationText.format(waited) + " of " + DurationText.format(durationMillis)
            : " as it was being stopped";
        File page = new File(folder, "report.html");
        if (!page.isFile()) {
            return new Failure(pid + " ended during the profile" + when + " and wrote no report into " + folder
                + " (killed, or crashed: its own output says)");
        }
        return new TargetEnded(pid + " ended during the profile" + when + "; the reports it wrote at its exit are in "
            + folder, page.getAbsolutePath());
    }
}
