package qelt.trace;

import java.io.File;
import java.io.IOException;
import java.util.HashMap;
import java.util.Map;
import qelt.trace.report.CpuBaseline;
import qelt.trace.report.RunInfo;
import qelt.trace.report.WindowRenderer;

/**
 * The snapshots of one profile: each a folder of OUT/snapshots/ with the
 * cumulative reports, as a dump writes them, and window/, the CPU samples
 * since the snapshot before (the first: since profiling started). The
 * cumulative call trees of the last snapshot whose window was written are
 * kept as the next window's baseline; a snapshot that fails before its
 * window leaves the baseline as it was, so the next window spans both.
 * Scheduled snapshots are due as SnapshotSchedule counts them from the
 * start, and each says its due time in its meta.properties.
 *
 * <p>Callers hold WriteLock.LOCK.
 */
final class Snapshots {
    private final AgentReports agent;
    private CpuBaseline baseline = CpuBaseline.EMPTY;
    private long windowStart;
    private final SnapshotSchedule schedule;
    /** Read without the lock, for the status. */
    private volatile int written;

    /** A profile that started at this time, whose reports come from agent. */
    Snapshots(long startMillis, AgentReports agent) {
        this.agent = agent;
        windowStart = startMillis;
        schedule = new SnapshotSchedule(startMillis);
    }

    int written() {
        return written;
    }

    /**
     * Takes a snapshot at this time into out/snapshots/, then removes the
     * oldest beyond keep. Returns "ok FOLDER", or "error LINE" after telling
     * the line: one line for the whole snapshot.
     */
    String take(File out, int keep, long now) {
        return take(out, keep, now, null);
    }

    /**
     * Takes the snapshot that is due at now with this interval, as take
     * does; null when none is due (or the one due is skipped).
     */
    String takeDue(File out, int keep, long intervalMillis, long now) {
        SnapshotSchedule.Due due = schedule.due(now, intervalMillis);
        return due == null ? null : take(out, keep, now, due);
    }

    /** Milliseconds from now until the next scheduled snapshot is due, 0 when it is; -1 without an interval. */
    long untilDue(long now, long intervalMillis) {
        return schedule.untilDue(now, intervalMillis);
    }

    /** A snapshot at now, for a due time of the schedule or, with due null, for none. */
    private String take(File out, int keep, long now, SnapshotSchedule.Due due) {
        WriteLog log = new WriteLog(false);
        FolderLocks.Held held = FolderLocks.claimed(out, log);
        if (held == null) return WriteLog.toldError("Quarnel: could not take a snapshot: " + log.firstFailure());
        File parent = new File(held.folder, SnapshotFolders.FOLDER);
        File folder;
        try {
            folder = SnapshotFolders.create(parent, now);
        } catch (IOException | RuntimeException failure) {
            return WriteLog.toldError("Quarnel: could not take a snapshot: " + WriteLog.reason(failure));
        }
        write(folder, now, due, log);
        for (File left : SnapshotFolders.prune(parent, keep)) {
            WriteLog.say("Quarnel: could not remove the old snapshot " + left);
        }
        if (!log.failedAny()) {
            written++;
            return "ok " + folder;
        }
        String more = log.failures() > 1 ? " (and " + (log.failures() - 1) + " more)" : "";
        return WriteLog.toldError("Quarnel: the snapshot " + folder + " is not complete: " + log.firstFailure()
                + more);
    }

    /** The window comes before the page: the page takes the most memory and is the likelier to fail. */
    private void write(File folder, long now, SnapshotSchedule.Due due, WriteLog log) {
        Map<String, String> window = new HashMap<>();
        if (due != null) due.putInto(window);
        window.put(RunInfo.WINDOW_START_MILLIS, Long.toString(windowStart));
        window.put(RunInfo.WINDOW_END_MILLIS, Long.toString(now));
        window.put(RunInfo.HEAP_NOTE, HeapCounting.SNAPSHOT_NOTE);
        if (!ReportWriter.writeReports(folder, now, window, agent, log)) return;
        try {
            baseline = WindowRenderer.render(folder, baseline);
            windowStart = now;
        } catch (IOException | RuntimeException | VirtualMachineError failure) {
            log.failed("Quarnel: could not write " + WindowRenderer.FOLDER + "/: " + WriteLog.reason(failure));
        }
        ReportWriter.render(folder, log);
    }
}
