package qelt.trace;

/**
 * The front end of the Quarnel agent, loaded from the boot class path into the
 * profiled JVM. The agent calls {@link #instrumentClass} for every class
 * loaded after start-up and {@link #forceWriteStatistictToFrontEnd} once at
 * shut-down; the agent's host on a current JDK calls {@link #heapExhausted}
 * when the program's main thread ends, and, for a running JVM,
 * {@link #profilingStarted} at each start of profiling, {@link #dump} and
 * {@link #snapshot} for reports on demand and on its schedule, and the
 * status methods. The natives are the agent's, exported by libQuarnel.so;
 * getThreadCpuTimes is its host's.
 *
 * <p>The class is initialised by the agent's host before the first sample, so
 * the method filters are in place from the start.
 */
public final class Trace {
    private Trace() {}

    /** CPU time of the calling thread in microseconds for kind 1, else 0. */
    static native long getCurrentThreadTime(int kind);

    static native void nativeEnter();

    static native void nativeLeave();

    /** Appends filters ("__P__prefix" keeps only, "__M__prefix" masks), comma-separated. */
    static native void setNativeFilters(byte[] filters);

    /** The sampling report. */
    static native byte[] getSamplingData();

    /**
     * The call trees each thread's tree held before it started over with
     * another outermost method, as they stood at the last getSamplingData:
     * for each thread that has any, its thread line, then the trees, in the
     * sampling report's lines.
     */
    static native byte[] getEarlierTrees();

    /** The heap histogram of the objects at least minAge milliseconds old. */
    static native byte[] getHeapInfo(long minAge);

    /** The allocation-site tree of the type of this name, or null when no live object has it. */
    static native byte[] getAllocationSites(byte[] typeName);

    /**
     * The allocation-site tree of the type and, from the same walk, the
     * objects at least each of minAges (ms) old through each node: the
     * tree's length in bytes on a line, the tree, then the ages tree. Null
     * when no live object has the type.
     */
    static native byte[] getAllocationSiteAges(byte[] typeName, long[] minAges);

    /**
     * With heap sampling, the sampling error of each type of getHeapInfo's
     * histogram, in its order: a line "name samples countVariance
     * bytesVariance" a type (qelt.trace.report.HeapErrors).
     */
    static native byte[] getHeapErrors(long minAge);

    /**
     * As getAllocationSiteAges, with the sampling error of each node from the
     * same walk: the tree's and the ages tree's lengths in bytes on a line
     * ("sites ages"), the tree, the ages tree, then the errors tree
     * (qelt.trace.report.SiteErrors). Null when no live object has the type.
     */
    static native byte[] getAllocationSiteErrors(byte[] typeName, long[] minAges);

    /**
     * Each thread's own CPU time in the profile, from its own clock, which the
     * sampling report's times (the sampler's readings) are not: a line
     * "Thread|name|nanoseconds" a thread, -1 where its clock was not read,
     * in the order of the sampling report's threads (a name's "\", line feed
     * and carriage return escaped as "\\", "\n" and "\r"). The agent's host
     * answers it; null without one.
     */
    static native byte[] getThreadCpuTimes();

    /** When the front end was initialised, at the JVM's start-up: the start of profiling, until a host says. */
    static final long LOADED_MILLIS = System.currentTimeMillis();

    /** Heap for the end of a program that dies with its heap full. */
    private static final ReportReserve RESERVE = new ReportReserve(Runtime.getRuntime().maxMemory());

    /** Made now: with no heap left at shut-down, it is all that can still be said. */
    private static final byte[] NO_HEAP_LINE = Bytes.of("Quarnel: could not write the reports: no heap left\n");

    static {
        Settings.applyFilters();
    }

    /** Returns the class file to load instead: the same bytes, as no transformation is configured. */
    public static byte[] instrumentClass(byte[] classFile) {
        ClassLog.record(classFile);
        return classFile;
    }

    /**
     * Called by the agent's host when the program's main thread ends: if it
     * died of OutOfMemoryError with the heap full, the JVM needs heap on its
     * way out (the thread it makes to run the shutdown hooks) before the
     * writer is ever called, so the reserve goes now, unless a quarter of the
     * heap is free. Allocates nothing and loads no class.
     */
    public static void heapExhausted() {
        Runtime runtime = Runtime.getRuntime();
        long max = runtime.maxMemory();
        RESERVE.heapExhausted(max, max - runtime.totalMemory() + runtime.freeMemory());
    }

    /**
     * Writes the reports into the configured folder; called once by the agent
     * at JVM shut-down, after any dump or snapshot under way. Nothing is
     * thrown out of it: a report that fails is told on standard error.
     */
    public static void forceWriteStatistictToFrontEnd() {
        // First of all: with the heap full, even loading the writer needs room.
        RESERVE.release();
        try {
            ReportWriter.writeAll();
        } catch (RuntimeException | LinkageError | VirtualMachineError failure) {
            // Only a failure before the first report (the writer not loaded, no folder named) gets here.
            sayNoReports(failure);
        }
    }

    /**
     * Profiling starts: at VMInit for an agent loaded at start-up (attached
     * false), and at each start command (attached true: by attach, or again
     * after a stop, with an empty heap table). settings: key=value fields
     * joined by "," (out, interval, keep, service), maybe "", each over its
     * system property qelt.trace.KEY. Records the start time, and starts
     * the snapshots' windows and their count anew.
     */
    public static void profilingStarted(String settings, boolean attached) {
        LiveReports.profilingStarted(settings, attached);
    }

    /**
     * Writes every report and report.html into directory (null or "": the
     * configured folder); returns "ok PAGE" with the page's absolute path, or
     * "error LINE", the line told on standard error too. Never throws.
     */
    public static String dump(String directory) {
        return LiveReports.dump(directory, false);
    }

    /**
     * As dump, once the agent's host has collected the heap for it (a dump
     * asked to collect): the reports say their heap was counted after a
     * full collection. A plain dump's heap is as the last collection left it.
     */
    public static String dumpCollected(String directory) {
        return LiveReports.dump(directory, true);
    }

    /**
     * Writes OUT/snapshots/yyyyMMdd-HHmmss/: the reports as dump writes them,
     * and window/, the CPU samples since the snapshot before; removes the
     * oldest snapshots beyond keep. Returns "ok FOLDER" or "error LINE" (told).
     */
    public static String snapshot() {
        return LiveReports.snapshot();
    }

    /**
     * Takes the scheduled snapshot that is due now, if one is (as snapshot
     * does, its due time in its meta.properties); returns the milliseconds
     * until the next is due, -1 when no snapshots are asked for. Never throws.
     */
    public static long takeDueSnapshot() {
        return LiveReports.takeDueSnapshot();
    }

    /** The interval between snapshots in force, 0 for none. */
    public static long snapshotIntervalMillis() {
        return LiveReports.snapshotIntervalMillis();
    }

    /** The front end's part of the status line: where the reports go, and the snapshots. */
    public static String statusText() {
        return LiveReports.statusText();
    }

    /** The same as key=value pairs joined by ";": out, interval (seconds) and snapshots (written). */
    public static String statusFields() {
        return LiveReports.statusFields();
    }

    private static void sayNoReports(Throwable failure) {
        try {
            System.err.println(new StringBuilder("Quarnel: could not write the reports: ").append(failure));
        } catch (RuntimeException | VirtualMachineError noRoom) {
            // Writing bytes that exist allocates nothing.
            System.err.write(NO_HEAP_LINE, 0, NO_HEAP_LINE.length);
        }
    }
}
