package qelt.trace;

import java.io.File;

/**
 * The reports of a running JVM, for the agent's host: the start of
 * profiling, a dump, a snapshot, and the front end's part of the status.
 * The host calls them through Trace from threads of its own (the attach
 * listener, its schedule thread); each write holds WriteLock.LOCK, as the
 * exit's does, so one runs at a time. None of them throws.
 */
final class LiveReports {
    private LiveReports() {}

    private static final String SHUTTING_DOWN = "Quarnel: the JVM is shutting down, and its reports are written";

    /** Replaced at each start; written under the lock, read without it for the status. */
    private static volatile Snapshots snapshots = new Snapshots(Trace.LOADED_MILLIS, AgentReports.OF_AGENT_UNCOLLECTED);

    static void profilingStarted(String settings, boolean attached) {
        try {
            synchronized (WriteLock.LOCK) {
                long now = System.currentTimeMillis();
                Settings.started(settings);
                ProfilingStart.begin(now, attached);
                snapshots = new Snapshots(now, AgentReports.OF_AGENT_UNCOLLECTED);
                // Held from the start, so that a JVM started later with the same folder goes beside it.
                FolderLocks.claimed(Settings.outputDirectory(), new WriteLog(true));
            }
        } catch (RuntimeException | LinkageError | VirtualMachineError failure) {
            WriteLog.say("Quarnel: could not take the start of profiling: " + failure);
        }
    }

    /**
     * Every report and report.html into directory (null or "": the
     * configured folder). collected: the host collected the heap right
     * before; otherwise none is forced, and the reports say so.
     */
    static String dump(String directory, boolean collected) {
        try {
            synchronized (WriteLock.LOCK) {
                if (ReportWriter.exited()) return WriteLog.toldError(SHUTTING_DOWN);
                File folder = directory == null || directory.isEmpty() ? Settings.outputDirectory()
                        : new File(directory);
                WriteLog log = new WriteLog(true);
                FolderLocks.Held held = FolderLocks.claimed(folder, log);
                File page = held == null ? null : ReportWriter.writeInto(held, System.currentTimeMillis(),
                        HeapCounting.ofDump(collected), AgentReports.OF_AGENT_UNCOLLECTED, log);
                // Every line is told already.
                return page != null && !log.failedAny() ? "ok " + page : "error " + log.firstFailure();
            }
        } catch (RuntimeException | LinkageError | VirtualMachineError failure) {
            return WriteLog.toldError("Quarnel: could not write the reports: " + failure);
        }
    }

    static String snapshot() {
        try {
            synchronized (WriteLock.LOCK) {
                if (ReportWriter.exited()) return WriteLog.toldError(SHUTTING_DOWN);
                StartSettings settings = Settings.start();
                return snapshots.take(settings.out(), settings.keep(), System.currentTimeMillis());
            }
        } catch (RuntimeException | LinkageError | VirtualMachineError failure) {
            return WriteLog.toldError("Quarnel: could not take a snapshot: " + failure);
        }
    }

    /**
     * Takes the scheduled snapshot that is due, if one is, and returns the
     * milliseconds until the next is due: -1 when no snapshots are asked for
     * or the JVM is going. The host's schedule thread calls this when it
     * last said to, or sooner.
     */
    static long takeDueSnapshot() {
        try {
            // Without snapshots the lock is not waited for: a dump may hold it for long.
            if (snapshotIntervalMillis() <= 0) return -1;
            synchronized (WriteLock.LOCK) {
                if (ReportWriter.exited()) return -1;
                StartSettings settings = Settings.start();
                long interval = settings.intervalMillis();
                // The snapshot tells its own failure; the next is due all the same.
                snapshots.takeDue(settings.out(), settings.keep(), interval, System.currentTimeMillis());
                return snapshots.untilDue(System.currentTimeMillis(), interval);
            }
        } catch (RuntimeException | LinkageError | VirtualMachineError failure) {
            WriteLog.say("Quarnel: could not take a snapshot: " + failure);
            return -1;
        }
    }

    static long snapshotIntervalMillis() {
        try {
            return Settings.start().intervalMillis();
        } catch (RuntimeException | VirtualMachineError failure) {
            return 0;
        }
    }

    /** "reports to /abs/out, snapshots every 5 s (3 written)". */
    static String statusText() {
        StartSettings settings = Settings.start();
        long interval = settings.intervalMillis() / 1000;
        int written = snapshots.written();
        String reports = "reports to " + FolderLocks.describeWhereWritten(settings.out());
        if (interval > 0) return reports + ", snapshots every " + interval + " s (" + written + " written)";
        return reports + ", no snapshots" + (written > 0 ? " (" + written + " written)" : "");
    }

    /** "out=/abs/out;interval=5;snapshots=3". */
    static String statusFields() {
        StartSettings settings = Settings.start();
        return "out=" + FolderLocks.whereWritten(settings.out()) + ";interval=" + settings.intervalMillis() / 1000
                + ";snapshots=" + snapshots.written();
    }
}
