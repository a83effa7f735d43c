package qelt.trace.report;

import java.io.File;
import java.io.IOException;
import java.util.List;
import java.util.function.Consumer;

/**
 * The windows of a profile's snapshots, oldest first, each computed as the
 * writer of snapshots computes window/: CpuWindow.between the cumulative
 * cpu.txt of the snapshot the window starts at and its own. Only the last
 * snapshot's call trees are held while the next is read, so a long series
 * costs the memory of two reports, not of all.
 *
 * <p>Which report a window is measured from follows from the times in
 * meta.properties. A window that starts when its profile started (the
 * first of a run, or the first after profiling was started again) is
 * measured from nothing. One that starts where the snapshot before ended is
 * measured from that snapshot. Any other window starts at a snapshot that
 * is not in the folder: pruned by the number of snapshots kept, or never
 * completed. Its samples cannot be told from the earlier ones that
 * snapshot's report would have taken away, so it is given as unknown
 * rather than guessed, and serves only as the next window's start.
 * Folders without window times are taken as consecutive.
 */
final class SeriesWindows {
    private SeriesWindows() {}

    static void read(List<File> series, Consumer<SeriesWindow> each) throws IOException {
        CpuBaseline previous = null;
        long previousEnd = -1;
        for (File folder : series) {
            RunInfo run = SavedReports.readRunInfo(new File(folder, RunInfo.FILE));
            long start = run.number(RunInfo.WINDOW_START_MILLIS);
            long end = run.number(RunInfo.WINDOW_END_MILLIS);
            String heapText = SavedReports.readIfThere(new File(folder, SavedReports.HEAP_FILE));
            long objects = 0;
            long bytes = 0;
            for (HeapType type : HeapHistogramParser.parse(heapText == null ? "" : heapText)) {
                objects += type.objects;
                bytes += type.bytes;
            }
            String cpuText = SavedReports.readIfThere(new File(folder, SavedReports.CPU_FILE));
            SamplingReport window = null;
            if (cpuText != null) {
                SamplingReport report = SamplingReportParser.parse(cpuText);
                CpuBaseline later = CpuBaseline.of(report);
                CpuBaseline from = startOf(start, run.number(RunInfo.START_MILLIS), previous, previousEnd);
                if (from != null) window = CpuWindow.between(from, later, report.allMethods);
                previous = later;
                previousEnd = end;
            }
            // A folder without cpu.txt left the writer's baseline as it was, and so it leaves this one.
            each.accept(new SeriesWindow(folder.getName(), start, end, window, heapText != null, objects, bytes));
        }
    }

    /** The report a window is measured from, or null when it is not in the series. */
    static CpuBaseline startOf(long windowStart, long profileStart, CpuBaseline previous, long previousEnd) {
        if (windowStart < 0) return previous == null ? CpuBaseline.EMPTY : previous;
        if (windowStart == profileStart) return CpuBaseline.EMPTY;
        if (previous != null && windowStart == previousEnd) return previous;
        return null;
    }
}
