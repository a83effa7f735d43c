package qelt.trace.report;

/**
 * A site whose live objects grow over a profile's snapshots: its figures
 * from the snapshot it first appears in to the last (0 where it is
 * absent), and the ages of its objects at its latest snapshot.
 */
final class LeakSuspect {
    /** The site as the latest snapshot that has it saw it. */
    final LeakSite latest;
    /** The index of the snapshot it first appears in; objects and bytes run from there to the last. */
    final int first;
    final long[] objects;
    final long[] bytes;
    /** The windows (pairs of snapshots one after the other) it spans, and those in which its objects grew. */
    final int windows;
    final int grew;

    LeakSuspect(LeakSite latest, int first, long[] objects, long[] bytes, int windows, int grew) {
        this.latest = latest;
        this.first = first;
        this.objects = objects;
        this.bytes = bytes;
        this.windows = windows;
        this.grew = grew;
    }

    long growthObjects() {
        return objects[objects.length - 1] - objects[0];
    }

    long growthBytes() {
        return bytes[bytes.length - 1] - bytes[0];
    }
}
