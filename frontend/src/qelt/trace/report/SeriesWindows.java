package qelt.trace.report;

import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.function.Consumer;

/**
 * The windows of a profile's snapshots, oldest first. A snapshot whose
 * window/ holds calls.txt (WindowCalls) gives its window from there: the
 * writer computed it from the report before, even where that snapshot has
 * since been pruned, and a window written after a snapshot that failed
 * before its own window/ holds that one's samples too, which then has none
 * of its own. Any other is computed as the writer computes window/:
 * CpuWindow.between the cumulative cpu.txt of the snapshot the window
 * starts at and its own. Only one snapshot's call trees are held while the
 * next is read, so a long series costs the memory of two reports, not of
 * all.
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
        Reading reading = new Reading();
        for (int i = 0; i < series.size(); i++) {
            File folder = series.get(i);
            RunInfo run = SavedReports.readRunInfo(new File(folder, RunInfo.FILE));
            long start = run.number(RunInfo.WINDOW_START_MILLIS);
            long end = run.number(RunInfo.WINDOW_END_MILLIS);
            String heapText = SavedReports.readIfThere(new File(folder, SavedReports.HEAP_FILE));
            HeapType live = HeapType.total(HeapHistogramParser.parse(heapText == null ? "" : heapText));
            boolean spanned = i + 1 < series.size() && spansBack(series.get(i + 1), end);
            SamplingReport window = reading.window(folder, run, start, end, spanned);
            // calls.txt's method lines are the window's totals; a window computed here has the later bills.
            List<MethodTotals> methods = window == null ? null
                    : reading.fromCalls ? window.allMethods : sampledTotals(window);
            SeriesWindow read = new SeriesWindow(folder.getName(), start, end, window, methods, heapText != null,
                    live.objects, live.bytes).scheduled(run);
            read.liveError = liveError(folder, HeapHistogramParser.parse(heapText == null ? "" : heapText));
            each.accept(read);
        }
    }

    /** The error of a snapshot's live totals: its types' errors summed; null where one has none. */
    private static SampleError liveError(File folder, List<HeapType> types) {
        Map<String, SampleError> errors = SavedReports.readHeapErrors(folder);
        if (errors.isEmpty()) return null;
        List<SampleError> all = new ArrayList<>(types.size());
        for (HeapType type : types) {
            SampleError error = errors.get(type.name);
            if (error == null) return null;
            all.add(error);
        }
        return SampleError.total(all);
    }

    /** The baseline carried from one snapshot to the next: a report's trees, or the folder to read them from. */
    private static final class Reading {
        CpuBaseline previous;
        File previousFolder;
        long previousEnd = -1;
        /** True when the last window read came from calls.txt, whose method lines are the window's totals. */
        boolean fromCalls;

        /** The folder's window, null when unknown; spanned: the next window, written, covers this one's too. */
        SamplingReport window(File folder, RunInfo run, long start, long end, boolean spanned) throws IOException {
            String calls = SavedReports.readIfThere(callsFile(folder));
            boolean hasCpu = new File(folder, SavedReports.CPU_FILE).isFile();
            fromCalls = calls != null;
            if (calls != null) {
                // Computed by the writer; a window computed after it reads this one's cpu.txt then.
                previous = null;
                previousFolder = hasCpu ? folder : null;
                previousEnd = end;
                return SamplingReportParser.parse(calls);
            }
            // A folder without cpu.txt left the writer's baseline as it was, and so it leaves this one.
            if (!hasCpu) return null;
            if (previous == null && previousFolder != null) previous = baselineOf(previousFolder);
            SamplingReport report = EarlierTrees.read(folder);
            CpuBaseline later = CpuBaseline.of(report, ThreadCpuTimes.read(folder));
            CpuBaseline from = startOf(start, run.number(RunInfo.START_MILLIS), previous, previousEnd);
            previous = later;
            previousFolder = null;
            previousEnd = end;
            // A snapshot whose window the writer could not write is counted in the next one's.
            return from == null || spanned ? null : CpuWindow.chargedBetween(from, later, report.allMethods);
        }
    }

    /** Each method's samples in the window's trees, counted once a sample. */
    static List<MethodTotals> sampledTotals(SamplingReport window) {
        List<MethodTotals> totals = new ArrayList<>();
        for (SampledMethods.Totals method : SampledMethods.of(window.threads).values()) {
            totals.add(new MethodTotals(method.name, method.samples, method.selfSamples, method.time,
                    method.selfTime, Collections.<LineCount>emptyList()));
        }
        return totals;
    }

    private static File callsFile(File folder) {
        return new File(new File(folder, WindowRenderer.FOLDER), WindowCalls.FILE);
    }

    /** True when the folder's window was written and began before end: it holds the samples up to end too. */
    private static boolean spansBack(File next, long end) throws IOException {
        if (end < 0 || !callsFile(next).isFile()) return false;
        long nextStart = SavedReports.readRunInfo(new File(next, RunInfo.FILE)).number(RunInfo.WINDOW_START_MILLIS);
        return nextStart >= 0 && nextStart < end;
    }

    private static CpuBaseline baselineOf(File folder) throws IOException {
        SamplingReport report = EarlierTrees.read(folder);
        return report == null ? null : CpuBaseline.of(report, ThreadCpuTimes.read(folder));
    }

    /** The report a window is measured from, or null when it is not in the series. */
    static CpuBaseline startOf(long windowStart, long profileStart, CpuBaseline previous, long previousEnd) {
        if (windowStart < 0) return previous == null ? CpuBaseline.EMPTY : previous;
        if (windowStart == profileStart) return CpuBaseline.EMPTY;
        if (previous != null && windowStart == previousEnd) return previous;
        return null;
    }
}
