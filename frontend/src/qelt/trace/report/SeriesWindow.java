package qelt.trace.report;

import java.util.List;

/**
 * One snapshot of a series as the timeline shows it: the times of its
 * window, the CPU samples taken in it (null when they cannot be known from
 * the folders there), the live heap its heap.txt counted and, for a
 * scheduled snapshot, its due time, how late it was taken and how many due
 * times were skipped before it.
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
    /** With heap sampling, the error of those totals (heap-errors.txt); else null. */
    SampleError liveError;
    /** Its due time, -1 for a snapshot not on the schedule (or of an older front end). */
    long due = -1;
    /** Milliseconds it was taken late by, 0 when on time. */
    long late;
    /** Due times skipped right before it. */
    long skipped;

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

    /** The schedule's times, as the snapshot's meta.properties says them. */
    SeriesWindow scheduled(RunInfo run) {
        due = run.number(RunInfo.SNAPSHOT_DUE_MILLIS);
        late = Math.max(0, run.number(RunInfo.SNAPSHOT_LATE_MILLIS));
        skipped = Math.max(0, run.number(RunInfo.SNAPSHOT_SKIPPED));
        return this;
    }
}
