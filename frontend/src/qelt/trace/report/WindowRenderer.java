package qelt.trace.report;

import java.io.File;
import java.io.IOException;

/**
 * window/ of a snapshot folder: cpu.collapsed, cpu.pb.gz and calls.txt
 * (WindowCalls) of the samples taken since the snapshot before
 * (CpuWindow), from the folder's cpu.txt with its earlier trees
 * (EarlierTrees) and the baseline that snapshot left, each thread charged
 * its own CPU time in the window where threads-cpu.txt gives it at both
 * ends. The window's times are in the folder's meta.properties.
 */
public final class WindowRenderer {
    private WindowRenderer() {}

    public static final String FOLDER = "window";

    /** Writes folder/window/ and returns the baseline of the next window: this folder's cpu.txt. */
    public static CpuBaseline render(File folder, CpuBaseline previous) throws IOException {
        SamplingReport report = EarlierTrees.read(folder);
        if (report == null) throw new IOException("no " + SavedReports.CPU_FILE + " to take the window from");
        RunInfo run = SavedReports.readRunInfo(new File(folder, RunInfo.FILE));
        CpuBaseline later = CpuBaseline.of(report, ThreadCpuTimes.read(folder));
        SamplingReport window = CpuWindow.chargedBetween(previous, later, report.allMethods);
        File windowFolder = new File(folder, FOLDER);
        SafeFiles.folder(windowFolder);
        ReportRenderer.writeCollapsed(new File(windowFolder, CollapsedStacks.FILE), window);
        ReportRenderer.write(new File(windowFolder, CpuProfile.FILE), CpuProfile.ofWindow(window, run));
        WindowCalls.write(new File(windowFolder, WindowCalls.FILE), window);
        return later;
    }
}
