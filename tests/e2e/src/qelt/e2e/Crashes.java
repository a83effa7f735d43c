package qelt.e2e;

import java.io.File;

/** Signs that a JVM did not end as it should: a crash report, a signal, a Java exception. */
final class Crashes {
    private Crashes() {}

    /** The statuses from 128 on are the JVM's way to say it ended by a signal (134 for an abort). */
    static final int FIRST_SIGNAL_STATUS = 128;

    static boolean hasCrashLog(File directory) {
        File[] crashLogs = directory.listFiles((dir, name) -> name.startsWith("hs_err_pid"));
        return crashLogs != null && crashLogs.length > 0;
    }

    /** The expected exit status, no crash log, no Java exception on stderr. */
    static boolean ranCleanly(JvmRun run, int expectedStatus) {
        return run.status == expectedStatus && !hasCrashLog(run.directory)
                && !run.stderr.contains("Exception in thread");
    }
}
