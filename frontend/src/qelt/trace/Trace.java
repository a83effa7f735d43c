package qelt.trace;

/**
 * The front end of the Quarnel agent, loaded from the boot class path into the
 * profiled JVM. The agent calls {@link #instrumentClass} for every class
 * loaded after start-up and {@link #forceWriteStatistictToFrontEnd} once at
 * shut-down; the natives are the agent's, exported by libQuarnel.so.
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

    /** The heap histogram of the objects at least minAge milliseconds old. */
    static native byte[] getHeapInfo(long minAge);

    /** The allocation-site tree of the type of this name, or null when no live object has it. */
    static native byte[] getAllocationSites(byte[] typeName);

    /** When profiling began: the front end is initialised at the JVM's start-up. */
    static final long START_MILLIS = System.currentTimeMillis();

    static {
        Settings.applyFilters();
    }

    /** Returns the class file to load instead: the same bytes, as no transformation is configured. */
    public static byte[] instrumentClass(byte[] classFile) {
        ClassLog.record(classFile);
        return classFile;
    }

    /** Writes the reports; called once by the agent at JVM shut-down. */
    public static void forceWriteStatistictToFrontEnd() {
        ReportWriter.writeAll();
    }
}
