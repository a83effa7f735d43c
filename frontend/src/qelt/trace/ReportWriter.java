package qelt.trace;

import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import qelt.trace.report.EarlierTrees;
import qelt.trace.report.HeapErrors;
import qelt.trace.report.LineNames;
import qelt.trace.report.ReportRenderer;
import qelt.trace.report.RunInfo;
import qelt.trace.report.SafeFiles;
import qelt.trace.report.SiteAgeFiles;
import qelt.trace.report.SiteErrors;
import qelt.trace.report.SiteFiles;
import qelt.trace.report.ThreadCpuTimes;

/**
 * Writes the reports into a folder: cpu.txt (the sampling report as the
 * agent gave it), cpu-earlier.txt (the call trees each thread's tree held
 * before it started over, taken with cpu.txt), threads-cpu.txt (each
 * thread's own CPU time, read right after cpu.txt, where the agent's host
 * gives them), heap.txt (the heap histogram), sites/ (the allocation-site
 * tree of each type in heap.txt, at most 20), site-ages/ (the ages of those
 * types' objects by site, from the same walk), with heap sampling
 * heap-errors.txt and site-errors/ (the sampling errors of the histogram's
 * and the sites' estimates), when asked for, classes.txt,
 * and meta.properties (what is known of the run); then renders them into
 * report.html and the exports beside them. At shut-down it writes into the
 * configured folder and runs inside the agent's shut-down: it never throws,
 * and it starts no thread. A dump and a snapshot write the same way.
 *
 * <p>Each file is written whole or not at all, never through a link, with
 * the permissions of qelt.trace.mode (SafeFiles), into a folder this JVM
 * holds (FolderLocks): a folder another JVM writes is left to it, and the
 * reports go beside it.
 *
 * <p>Each report is written on its own, and one that fails, out of memory
 * too, is told through the write's log and keeps none of the others from
 * being written; a file it leaves from an earlier run is removed. The text
 * reports come first: the rendering holds all of them in memory at once,
 * and a program that dies of OutOfMemoryError leaves little room.
 *
 * <p>One write at a time: whoever writes holds {@link WriteLock#LOCK}, as
 * the exit, a dump and a snapshot may come from different threads.
 */
final class ReportWriter {
    /** Set under the lock once the exit's reports are written: nothing is written after them. */
    private static boolean exited;

    private static final int MAX_SITE_FILES = 20;

    private final File directory;
    /** The folder as the lines name it: beside which folder it is, if it is. */
    private final String shownAs;
    private final AgentReports agent;
    private final WriteLog log;

    private ReportWriter(File directory, String shownAs, AgentReports agent, WriteLog log) {
        this.directory = directory;
        this.shownAs = shownAs;
        this.agent = agent;
        this.log = log;
    }

    /** At shut-down, into the configured folder, every line told as it comes. */
    static void writeAll() {
        synchronized (WriteLock.LOCK) {
            long end = System.currentTimeMillis();
            exited = true;
            WriteLog log = new WriteLog(true);
            FolderLocks.Held held = FolderLocks.claimed(Settings.outputDirectory(), log);
            if (held != null) {
                writeInto(held, end, Collections.<String, String>emptyMap(), AgentReports.OF_AGENT, log);
            }
        }
    }

    /**
     * True once the exit's write has begun: a dump or a snapshot asked for
     * later, while the JVM goes down, would be cut off halfway. Callers hold
     * the lock.
     */
    static boolean exited() {
        return exited;
    }

    /** The reports and the page; returns the page, or null when it was not written (told). */
    static File writeInto(FolderLocks.Held held, long end, Map<String, String> runExtra, AgentReports agent,
            WriteLog log) {
        boolean written = new ReportWriter(held.folder, held.describe(), agent, log).writeReports(end, runExtra);
        return written ? render(held.folder, log) : null;
    }

    /**
     * The text reports and meta.properties, with runExtra added to it;
     * false when the folder itself could not be made (told), so nothing was
     * written.
     */
    static boolean writeReports(File directory, long end, Map<String, String> runExtra, AgentReports agent,
            WriteLog log) {
        return new ReportWriter(directory, directory.getPath(), agent, log).writeReports(end, runExtra);
    }

    /** report.html and the exports from the reports in the folder; the page, or null (told). */
    static File render(File directory, WriteLog log) {
        try {
            File page = ReportRenderer.render(directory);
            log.done(new StringBuilder("Quarnel: report written to ").append(page));
            return page;
        } catch (IOException | RuntimeException | LinkageError | VirtualMachineError failure) {
            log.failed(new StringBuilder("Quarnel: could not write report.html and the exports: ")
                    .append(WriteLog.reason(failure)));
            return null;
        }
    }

    private boolean writeReports(long end, Map<String, String> runExtra) {
        if (!mkdirs(directory)) return false;
        boolean written = writeCpu();
        List<String> types = writeHeap();
        written &= types != null;
        written &= writeHeapErrors();
        // Without heap.txt too, so that no tree of an earlier run is left.
        written &= writeSites(types != null ? types : Collections.<String>emptyList());
        if (ClassLog.enabled()) written &= writeClasses();
        // Last, so that what the run record and the renderer load and allocate is in no report.
        written &= writeRunRecord(end, runExtra);
        if (written) log.done(new StringBuilder("Quarnel: reports written to ").append(shownAs));
        return true;
    }

    private boolean writeCpu() {
        // The host's times first, as near the report's moment as can be; the trees were kept at it.
        if (writeSamplingReport()) return writeThreadCpuTimes() & writeEarlierTrees();
        return removeLeftOvers();
    }

    private boolean writeSamplingReport() {
        try {
            // Null only where the agent could not make the array; an empty report is an empty array.
            byte[] report = agent.samplingReport();
            if (report == null) return failed("cpu.txt", "the agent gave no report");
            write(new File(directory, "cpu.txt"), report);
            return true;
        } catch (IOException | RuntimeException | LinkageError | VirtualMachineError failure) {
            return failed("cpu.txt", failure);
        }
    }

    /** After cpu.txt, the earlier trees that go with it: the agent keeps them from the same moment. */
    private boolean writeEarlierTrees() {
        try {
            byte[] trees = agent.earlierTrees();
            if (trees == null) return failed(EarlierTrees.FILE, "the agent gave no earlier trees");
            write(new File(directory, EarlierTrees.FILE), trees);
            return true;
        } catch (IOException | RuntimeException | LinkageError | VirtualMachineError failure) {
            return failed(EarlierTrees.FILE, failure);
        }
    }

    /** Without the host's times, none of an earlier run is left: the page keeps the sampler's times then. */
    private boolean writeThreadCpuTimes() {
        try {
            byte[] times = agent.threadCpuTimes();
            File file = new File(directory, ThreadCpuTimes.FILE);
            if (times != null) write(file, times);
            else if (!SafeFiles.remove(file)) return failed(ThreadCpuTimes.FILE, "an earlier one is left");
            return true;
        } catch (IOException | RuntimeException | LinkageError | VirtualMachineError failure) {
            return failed(ThreadCpuTimes.FILE, failure);
        }
    }

    /**
     * Without this write's cpu.txt, the earlier trees and the times that went
     * with another must not stand in the folder; false, as cpu.txt failed (told).
     */
    private boolean removeLeftOvers() {
        try {
            for (String name : new String[] {EarlierTrees.FILE, ThreadCpuTimes.FILE}) {
                SafeFiles.remove(new File(directory, name));
            }
        } catch (IOException | RuntimeException | VirtualMachineError noRoom) {
            // Without cpu.txt, the page reads neither.
        }
        return false;
    }

    /**
     * Writes heap.txt and returns the types whose sites are to be written, or
     * null after a failure told. Nothing holds the histogram once it returns,
     * so its room is free for the sites.
     */
    private List<String> writeHeap() {
        byte[] heap;
        try {
            heap = agent.heapHistogram(Settings.heapMinAge());
            write(new File(directory, "heap.txt"), heap);
        } catch (IOException | RuntimeException | LinkageError | VirtualMachineError failure) {
            failed("heap.txt", failure);
            log.failed("Quarnel: could not write sites/ without heap.txt");
            return null;
        }
        try {
            return typeNames(heap);
        } catch (RuntimeException | VirtualMachineError failure) {
            told(SiteFiles.FOLDER + "/", failure);
            return null;
        }
    }

    /** Right after heap.txt; without sampling errors, none of an earlier run is left. */
    private boolean writeHeapErrors() {
        try {
            byte[] errors = agent.heapErrors(Settings.heapMinAge());
            File file = new File(directory, HeapErrors.FILE);
            if (errors != null) write(file, errors);
            else if (!SafeFiles.remove(file)) return failed(HeapErrors.FILE, "an earlier one is left");
            return true;
        } catch (IOException | RuntimeException | LinkageError | VirtualMachineError failure) {
            return failed(HeapErrors.FILE, failure);
        }
    }

    /**
     * One file a type in sites/ and in site-ages/, and in site-errors/ with
     * heap sampling, each on its own; a type with no live object left has none.
     */
    private boolean writeSites(List<String> types) {
        File sites = new File(directory, SiteFiles.FOLDER);
        File ages = new File(directory, SiteAgeFiles.FOLDER);
        File errors = new File(directory, SiteErrors.FOLDER);
        try {
            if (!mkdirs(sites) || !mkdirs(ages)) return false;
            removeTexts(sites);
            removeTexts(ages);
            if (errors.isDirectory()) removeTexts(errors);
        } catch (IOException | RuntimeException | VirtualMachineError failure) {
            return told(SiteFiles.FOLDER + "/", failure);
        }
        long[] minAges = SiteAgeFiles.asked(Settings.heapMinAge(), LiveReports.snapshotIntervalMillis());
        boolean written = true;
        for (String type : types) written &= writeSite(type, minAges);
        return written;
    }

    /** The files of an earlier write; a link among them is left as it is, and refused if written to. */
    private static void removeTexts(File folder) throws IOException {
        File[] stale = folder.listFiles();
        if (stale != null) for (File file : stale) if (file.getName().endsWith(".txt")) SafeFiles.remove(file);
    }

    private boolean writeSite(String type, long[] minAges) {
        String name = null;
        try {
            String fileName = SiteFiles.fileName(type);
            name = SiteFiles.FOLDER + "/" + fileName;
            SiteAgeReply reply = agent.allocationSitesWithAges(type, minAges);
            if (reply == null) return true;
            write(new File(directory, name), reply.tree);
            if (reply.ages == null) return true;
            name = SiteAgeFiles.FOLDER + "/" + fileName;
            write(new File(directory, name), reply.ages);
            if (reply.errors == null) return true;
            name = SiteErrors.FOLDER + "/" + fileName;
            if (!mkdirs(new File(directory, SiteErrors.FOLDER))) return false;
            write(new File(directory, name), reply.errors);
            return true;
        } catch (IOException | RuntimeException | LinkageError | VirtualMachineError failure) {
            // Without its file's name, the line names the type and nothing is removed.
            return name != null ? failed(name, failure) : told("the sites of " + type, failure);
        }
    }

    private boolean writeClasses() {
        try {
            write(new File(directory, "classes.txt"), ClassLog.text());
            return true;
        } catch (IOException | RuntimeException | VirtualMachineError failure) {
            return failed("classes.txt", failure);
        }
    }

    private boolean writeRunRecord(long end, Map<String, String> runExtra) {
        try {
            RunRecord.write(new File(directory, RunInfo.FILE), end, runExtra);
            return true;
        } catch (IOException | RuntimeException | LinkageError | VirtualMachineError failure) {
            return failed(RunInfo.FILE, failure);
        }
    }

    /**
     * Tells that the report of this name in the directory could not be
     * written, and removes what stands there: a partly written file, or one
     * of an earlier run, must not pass for this run's.
     */
    private boolean failed(String report, Object failure) {
        told(report, failure);
        try {
            SafeFiles.remove(new File(directory, report));
        } catch (IOException | RuntimeException | VirtualMachineError noRoom) {
            // Told already.
        }
        return false;
    }

    private boolean told(String report, Object failure) {
        CharSequence why = failure instanceof Throwable ? WriteLog.reason((Throwable) failure) : failure.toString();
        log.failed(new StringBuilder("Quarnel: could not write ").append(report).append(": ").append(why));
        return false;
    }

    /**
     * The type names of the histogram's first lines; a line is "name count
     * bytes". Each is the name the agent holds (LineNames), which is what it
     * finds the type's objects by.
     */
    static List<String> typeNames(byte[] heap) {
        List<String> names = new ArrayList<>();
        for (String line : Bytes.text(heap).split("\n")) {
            if (names.size() == MAX_SITE_FILES) break;
            int bytes = line.lastIndexOf(' ');
            int count = bytes > 0 ? line.lastIndexOf(' ', bytes - 1) : -1;
            if (count > 0) names.add(LineNames.decode(line.substring(0, count)));
        }
        return names;
    }

    private boolean mkdirs(File folder) {
        try {
            SafeFiles.folder(folder);
            return true;
        } catch (IOException | RuntimeException | VirtualMachineError failure) {
            log.failed(new StringBuilder("Quarnel: cannot create ").append(folder).append(": ")
                    .append(WriteLog.reason(failure)));
            return false;
        }
    }

    private static void write(File file, byte[] bytes) throws IOException {
        SafeFiles.write(file, bytes);
    }
}
