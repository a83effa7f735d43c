package qelt.trace.report;

import java.util.List;

/**
 * One snapshot of a series as the timeline shows it: the times of its
 * window, the CPU samples taken in it (null when they cannot be known from
 * the folders there) and the live heap its heap.txt counted.
 */
final class SeriesWindow {
    final String name;
    /** Wall-clock milliseconds, -1 where meta.properties does not say. */
    final long start;
    final long end;
    /** The samples since the snapshot before, as a report of their own; null when unknown. */
    final SamplingReport cpu;
    /** Each method's samples in the window, counted once a sample, from the whole trees; null when unknown. */
    final List<MethodTotals> methods;
    /** False when the folder has no heap.txt. */
    final boolean hasHeap;
    final long liveObjects;
    final long liveBytes;

    SeriesWindow(String name, long start, long end, SamplingReport cpu, List<MethodTotals> methods, boolean hasHeap,
            long liveObjects, long liveBytes) {
        this.name = name;
        this.start = start;
        this.end = end;
        this.cpu = cpu;
        this.methods = methods;
        this.hasHeap = hasHeap;
        this.liveObjects = liveObjects;
        this.liveBytes = liveBytes;
    }
}
