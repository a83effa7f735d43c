package qelt.trace.report;

/**
 * Heap sampling as the reports tell it. With qelt.trace.heapSampling the
 * agent records only objects the JVM sampled, about once every interval of
 * bytes allocated, and its heap histogram and allocation sites count each
 * one for the objects it stands for: every heap number is an estimate.
 * meta.properties holds the interval (heap.sampling, in bytes) and the
 * sentence below (heap.estimate); a run that tracked every allocation has
 * neither.
 */
public final class HeapSampling {
    private HeapSampling() {}

    /** What the heap numbers are, for a run sampled at this interval. */
    public static String note(long intervalBytes) {
        return "estimated counts and bytes: objects were sampled about once every " + size(intervalBytes)
                + " allocated (qelt.trace.heapSampling), each counting for the objects it stands for";
    }

    /** The interval the run's heap was sampled at, in bytes; 0 when every allocation was tracked. */
    static long interval(RunInfo run) {
        return Math.max(0L, run.number(RunInfo.HEAP_SAMPLING));
    }

    /** The note for the run, or null when its heap numbers are exact. */
    static String note(RunInfo run) {
        long interval = interval(run);
        if (interval == 0) return null;
        String recorded = run.text(RunInfo.HEAP_ESTIMATE);
        return recorded != null && !recorded.isEmpty() ? recorded : note(interval);
    }

    /** "512 KiB", "1 MiB", or bytes where no such unit divides the size. */
    public static String size(long bytes) {
        String[] units = {"GiB", "MiB", "KiB"};
        for (int i = 0; i < units.length; i++) {
            long unit = 1L << (10 * (units.length - i));
            if (bytes >= unit && bytes % unit == 0) return (bytes / unit) + " " + units[i];
        }
        return bytes + (bytes == 1 ? " byte" : " bytes");
    }
}
