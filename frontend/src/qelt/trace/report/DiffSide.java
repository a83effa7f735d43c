package qelt.trace.report;

import java.io.File;
import java.io.IOException;

/**
 * One run of a comparison: a report folder (a profile's OUT) or a snapshot
 * folder, with the CPU samples compared. For a profile's folder those are
 * all its samples; for a snapshot, those of its window, the samples taken
 * since the snapshot before, recomputed from that snapshot's cpu.txt (window/
 * keeps only the exports). When the snapshot before is no longer there, the
 * snapshot's cumulative samples are compared, and cpuSpan says so.
 */
final class DiffSide {
    final SavedReports reports;
    /** The samples compared: all of the run's, or a snapshot's window. */
    final SamplingReport cpu;
    final boolean window;
    /** What was compared, in words the page shows. */
    final String cpuSpan;

    private DiffSide(SavedReports reports, SamplingReport cpu, boolean window, String cpuSpan) {
        this.reports = reports;
        this.cpu = cpu;
        this.window = window;
        this.cpuSpan = cpuSpan;
    }

    static DiffSide load(File folder) throws IOException {
        if (!isReportFolder(folder)) {
            throw new IOException(folder + " is not a report folder (no " + SavedReports.CPU_FILE + ", "
                    + SavedReports.HEAP_FILE + " or " + RunInfo.FILE + " in it)");
        }
        SavedReports reports = SavedReports.load(folder);
        String cut = reports.depthCut();
        if (cut != null) System.err.println("Quarnel: " + folder + ": " + cut);
        long windowStart = reports.run.number(RunInfo.WINDOW_START_MILLIS);
        if (windowStart < 0) return new DiffSide(reports, reports.sampling, false, "all samples of the run");
        if (windowStart <= reports.run.number(RunInfo.START_MILLIS)) {
            // The first snapshot's window starts with the profile: it is the whole cumulative report.
            return new DiffSide(reports, reports.sampling, true, "the snapshot's window, from the start of the profile");
        }
        File before = snapshotEndingAt(folder, windowStart);
        if (before == null) {
            return new DiffSide(reports, reports.sampling, false, "all samples up to this snapshot: the snapshot "
                    + "before it, which its window starts from, is not beside it");
        }
        // Measured as the sampler timed them, then charged the threads' own time in the window.
        CpuBaseline baseline = CpuBaseline.of(SavedReports.rawSampling(before), ThreadCpuTimes.read(before));
        SamplingReport laterRaw = SavedReports.rawSampling(folder);
        SamplingReport window = CpuWindow.chargedBetween(baseline, CpuBaseline.of(laterRaw, reports.threadTimes),
                laterRaw.allMethods);
        return new DiffSide(reports, window, true, "the snapshot's window, the samples since snapshot "
                + before.getName());
    }

    /** A folder holding any of the reports or the run's record. */
    static boolean isReportFolder(File folder) {
        return folder.isDirectory() && (new File(folder, SavedReports.CPU_FILE).isFile()
                || new File(folder, SavedReports.HEAP_FILE).isFile() || new File(folder, RunInfo.FILE).isFile());
    }

    /** The snapshot beside this one whose window ended where this one's starts, or null. */
    private static File snapshotEndingAt(File snapshot, long windowStart) throws IOException {
        File parent = snapshot.getAbsoluteFile().getParentFile();
        if (parent == null) return null;
        for (File other : SnapshotSeries.oldestFirst(parent)) {
            if (other.getName().equals(snapshot.getName())) break;
            RunInfo run = SavedReports.readRunInfo(new File(other, RunInfo.FILE));
            if (run.number(RunInfo.WINDOW_END_MILLIS) == windowStart) return other;
        }
        return null;
    }

    long samples() {
        return cpu.treeSamples();
    }

    /** The start and end of the samples compared, epoch milliseconds, -1 when not known. */
    long startMillis() {
        return reports.run.number(window ? RunInfo.WINDOW_START_MILLIS : RunInfo.START_MILLIS);
    }

    long endMillis() {
        return reports.run.number(window ? RunInfo.WINDOW_END_MILLIS : RunInfo.END_MILLIS);
    }
}
