package qelt.trace.report;

import java.io.File;
import java.io.IOException;
import java.util.Arrays;
import java.util.List;

/**
 * The one renderer of a report folder, for the front end at shut-down and
 * for the report command alike: it reads the text reports and writes beside
 * them report.html and the exports cpu.collapsed, cpu.pb.gz and heap.pb.gz.
 */
public final class ReportRenderer {
    private ReportRenderer() {}

    static final List<String> EXPORTS = Arrays.asList(CollapsedStacks.FILE, CpuProfile.FILE, HeapProfile.FILE);

    /**
     * Renders the folder and returns the page written. A profile's folder
     * with snapshots gets their timeline too. Given the snapshots folder
     * itself, the page and exports are written there, from the newest
     * snapshot's reports, with the timeline of all of them.
     */
    public static File render(File folder) throws IOException {
        List<File> series = SnapshotSeries.of(folder);
        File reportsFolder = isSnapshotsFolder(folder, series) ? series.get(series.size() - 1) : folder;
        // What an earlier run left must not stand beside this run's reports if reading or writing fails.
        File page = new File(folder, ReportPage.FILE);
        removeEarlier(page);
        for (String export : EXPORTS) removeEarlier(new File(folder, export));
        SavedReports reports = SavedReports.load(reportsFolder);
        String cut = reports.depthCut();
        if (cut != null) System.err.println("Quarnel: " + cut);
        writeCollapsed(new File(folder, CollapsedStacks.FILE), reports.sampling);
        write(new File(folder, CpuProfile.FILE), CpuProfile.of(reports.sampling, reports.run));
        write(new File(folder, HeapProfile.FILE), HeapProfile.of(reports));
        String data = PageData.of(reports, EXPORTS, series);
        SafeFiles.writeText(page, out -> ReportPage.write(out, data));
        return page;
    }

    /** A folder of snapshots and no reports of its own: OUT/snapshots, or a copy of it. */
    static boolean isSnapshotsFolder(File folder, List<File> series) {
        return !series.isEmpty() && series.get(0).getParentFile().equals(folder)
                && !new File(folder, SavedReports.CPU_FILE).exists();
    }

    /** A link there is refused now, before anything is read or written. */
    static void removeEarlier(File file) throws IOException {
        SafeFiles.refuseLink(file.toPath());
        if (!SafeFiles.remove(file)) throw new IOException("cannot replace " + file + ": it is no file");
    }

    static void writeCollapsed(File file, SamplingReport sampling) throws IOException {
        SafeFiles.writeText(file, out -> CollapsedStacks.write(sampling, out));
    }

    static void write(File file, byte[] bytes) throws IOException {
        SafeFiles.write(file, bytes);
    }
}
