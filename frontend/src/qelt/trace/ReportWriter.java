package qelt.trace;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.util.ArrayList;
import java.util.List;
import qelt.trace.report.ReportRenderer;
import qelt.trace.report.RunInfo;
import qelt.trace.report.SiteFiles;

/**
 * Writes the reports at shut-down, into the directory of qelt.trace.out:
 * cpu.txt (the sampling report as the agent gave it), heap.txt (the heap
 * histogram), sites/ (the allocation-site tree of each type in heap.txt, at
 * most 20), when asked for, classes.txt, and meta.properties (what is known
 * of the run); then renders them into report.html and the exports beside
 * them. Runs inside the agent's shut-down event: it never throws, and it
 * starts no thread.
 */
final class ReportWriter {
    private ReportWriter() {}

    private static final int MAX_SITE_FILES = 20;

    static void writeAll() {
        long end = System.currentTimeMillis();
        File directory = Settings.outputDirectory().getAbsoluteFile();
        if (!mkdirs(directory)) return;
        boolean written = writeCpu(directory);
        written &= writeHeap(directory);
        if (ClassLog.enabled()) written &= writeClasses(directory);
        // Last, so that what the run record and the renderer load and allocate is in no report.
        written &= writeRunRecord(directory, end);
        if (written) System.err.println(new StringBuilder("Quarnel: reports written to ").append(directory));
        render(directory);
    }

    // Each report is written on its own: one that fails is told and keeps
    // none of the others from being written.

    private static boolean writeCpu(File directory) {
        try {
            write(new File(directory, "cpu.txt"), Bytes.orEmpty(Trace.getSamplingData()));
            return true;
        } catch (IOException | RuntimeException | LinkageError failure) {
            return failed("cpu.txt", failure);
        }
    }

    private static boolean writeHeap(File directory) {
        try {
            byte[] heap = HeapSettler.settledHistogram(Settings.heapMinAge());
            write(new File(directory, "heap.txt"), heap);
            writeSites(new File(directory, SiteFiles.FOLDER), heap);
            return true;
        } catch (IOException | RuntimeException | LinkageError failure) {
            return failed("heap.txt and sites/", failure);
        }
    }

    private static boolean writeClasses(File directory) {
        try {
            write(new File(directory, "classes.txt"), ClassLog.text());
            return true;
        } catch (IOException | RuntimeException failure) {
            return failed("classes.txt", failure);
        }
    }

    private static boolean writeRunRecord(File directory, long end) {
        try {
            RunRecord.write(new File(directory, RunInfo.FILE), end);
            return true;
        } catch (IOException | RuntimeException | LinkageError failure) {
            return failed(RunInfo.FILE, failure);
        }
    }

    private static void render(File directory) {
        try {
            File page = ReportRenderer.render(directory);
            System.err.println(new StringBuilder("Quarnel: report written to ").append(page));
        } catch (IOException | RuntimeException | LinkageError failure) {
            failed("report.html and the exports", failure);
        }
    }

    private static boolean failed(String report, Throwable failure) {
        System.err.println(new StringBuilder("Quarnel: could not write ").append(report).append(": ").append(failure));
        return false;
    }

    private static void writeSites(File sites, byte[] heap) throws IOException {
        if (!mkdirs(sites)) throw new IOException("cannot create " + sites);
        File[] stale = sites.listFiles();
        if (stale != null) for (File file : stale) if (file.getName().endsWith(".txt")) file.delete();
        for (String type : typeNames(heap)) {
            byte[] tree = Trace.getAllocationSites(Bytes.of(type));
            if (tree != null) write(new File(sites, SiteFiles.fileName(type)), tree);
        }
    }

    /** The type names of the histogram's first lines; a line is "name count bytes". */
    static List<String> typeNames(byte[] heap) {
        List<String> names = new ArrayList<>();
        for (String line : Bytes.text(heap).split("\n")) {
            if (names.size() == MAX_SITE_FILES) break;
            int bytes = line.lastIndexOf(' ');
            int count = bytes > 0 ? line.lastIndexOf(' ', bytes - 1) : -1;
            if (count > 0) names.add(line.substring(0, count));
        }
        return names;
    }

    private static boolean mkdirs(File directory) {
        if (directory.isDirectory() || directory.mkdirs()) return true;
        System.err.println(new StringBuilder("Quarnel: cannot create ").append(directory));
        return false;
    }

    private static void write(File file, byte[] bytes) throws IOException {
        try (FileOutputStream out = new FileOutputStream(file)) {
            out.write(bytes);
        }
    }
}
