package qelt.trace;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.util.ArrayList;
import java.util.Collections;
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
 * them. Runs inside the agent's shut-down: it never throws, and it starts no
 * thread.
 *
 * <p>Each report is written on its own, and one that fails, out of memory
 * too, is told in one line on standard error and keeps none of the others
 * from being written; a file it leaves from an earlier run is removed. The
 * text reports come first: the rendering holds all of them in memory at
 * once, and a program that dies of OutOfMemoryError leaves little room.
 */
final class ReportWriter {
    private ReportWriter() {}

    private static final int MAX_SITE_FILES = 20;

    static void writeAll() {
        long end = System.currentTimeMillis();
        File directory = Settings.outputDirectory().getAbsoluteFile();
        if (!mkdirs(directory)) return;
        boolean written = writeCpu(directory);
        List<String> types = writeHeap(directory);
        written &= types != null;
        // Without heap.txt too, so that no tree of an earlier run is left.
        written &= writeSites(directory, types != null ? types : Collections.<String>emptyList());
        if (ClassLog.enabled()) written &= writeClasses(directory);
        // Last, so that what the run record and the renderer load and allocate is in no report.
        written &= writeRunRecord(directory, end);
        if (written) say(new StringBuilder("Quarnel: reports written to ").append(directory));
        render(directory);
    }

    private static boolean writeCpu(File directory) {
        try {
            // Null only where the agent could not make the array; an empty report is an empty array.
            byte[] report = Trace.getSamplingData();
            if (report == null) return failed(directory, "cpu.txt", "the agent gave no report");
            write(new File(directory, "cpu.txt"), report);
            return true;
        } catch (IOException | RuntimeException | LinkageError | VirtualMachineError failure) {
            return failed(directory, "cpu.txt", failure);
        }
    }

    /**
     * Writes heap.txt and returns the types whose sites are to be written, or
     * null after a failure told. Nothing holds the histogram once it returns,
     * so its room is free for the sites.
     */
    private static List<String> writeHeap(File directory) {
        byte[] heap;
        try {
            heap = HeapSettler.settledHistogram(Settings.heapMinAge());
            write(new File(directory, "heap.txt"), heap);
        } catch (IOException | RuntimeException | LinkageError | VirtualMachineError failure) {
            failed(directory, "heap.txt", failure);
            say("Quarnel: could not write sites/ without heap.txt");
            return null;
        }
        try {
            return typeNames(heap);
        } catch (RuntimeException | VirtualMachineError failure) {
            told(SiteFiles.FOLDER + "/", failure);
            return null;
        }
    }

    /** One file a type, each on its own; a type with no live object left has none. */
    private static boolean writeSites(File directory, List<String> types) {
        File sites = new File(directory, SiteFiles.FOLDER);
        try {
            if (!mkdirs(sites)) return false;
            File[] stale = sites.listFiles();
            if (stale != null) for (File file : stale) if (file.getName().endsWith(".txt")) file.delete();
        } catch (RuntimeException | VirtualMachineError failure) {
            return told(SiteFiles.FOLDER + "/", failure);
        }
        boolean written = true;
        for (String type : types) written &= writeSite(directory, type);
        return written;
    }

    private static boolean writeSite(File directory, String type) {
        String name = null;
        try {
            name = SiteFiles.FOLDER + "/" + SiteFiles.fileName(type);
            byte[] tree = Trace.getAllocationSites(Bytes.of(type));
            if (tree != null) write(new File(directory, name), tree);
            return true;
        } catch (IOException | RuntimeException | LinkageError | VirtualMachineError failure) {
            // Without its file's name, the line names the type and nothing is removed.
            return name != null ? failed(directory, name, failure) : told("the sites of " + type, failure);
        }
    }

    private static boolean writeClasses(File directory) {
        try {
            write(new File(directory, "classes.txt"), ClassLog.text());
            return true;
        } catch (IOException | RuntimeException | VirtualMachineError failure) {
            return failed(directory, "classes.txt", failure);
        }
    }

    private static boolean writeRunRecord(File directory, long end) {
        try {
            RunRecord.write(new File(directory, RunInfo.FILE), end);
            return true;
        } catch (IOException | RuntimeException | LinkageError | VirtualMachineError failure) {
            return failed(directory, RunInfo.FILE, failure);
        }
    }

    private static void render(File directory) {
        try {
            File page = ReportRenderer.render(directory);
            say(new StringBuilder("Quarnel: report written to ").append(page));
        } catch (IOException | RuntimeException | LinkageError | VirtualMachineError failure) {
            say(new StringBuilder("Quarnel: could not write report.html and the exports: ").append(failure));
        }
    }

    /**
     * Tells that the report of this name in the directory could not be
     * written, and removes what stands there: a partly written file, or one
     * of an earlier run, must not pass for this run's.
     */
    private static boolean failed(File directory, String report, Object failure) {
        told(report, failure);
        try {
            File left = new File(directory, report);
            if (left.isFile()) left.delete();
        } catch (RuntimeException | VirtualMachineError noRoom) {
            // Told already.
        }
        return false;
    }

    private static boolean told(String report, Object failure) {
        say(new StringBuilder("Quarnel: could not write ").append(report).append(": ").append(failure));
        return false;
    }

    /** One line on standard error; with no room even for that, nothing. */
    private static void say(CharSequence line) {
        try {
            System.err.println(line);
        } catch (RuntimeException | VirtualMachineError noRoom) {
            // Nothing more can be said.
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
