package qelt.trace.report;

import java.util.List;

/**
 * One allocation site in one report folder: a type and one allocation
 * stack (outermost first, down to the allocating method), with the live
 * objects allocated there and, where the folder records ages, how many of
 * them are at least each of its ages old.
 */
final class LeakSite {
    final String type;
    final List<String> stack;
    final long objects;
    final long bytes;
    /** The folder's minimum ages in ms, and per age the site's objects and bytes that old; null without ages. */
    final long[] ages;
    final long[] agedObjects;
    final long[] agedBytes;
    /** With heap sampling, the error of objects and bytes (SiteErrors); else null. */
    SampleError error;

    LeakSite(String type, List<String> stack, long objects, long bytes, long[] ages, long[] agedObjects,
            long[] agedBytes) {
        this.type = type;
        this.stack = stack;
        this.objects = objects;
        this.bytes = bytes;
        this.ages = ages;
        this.agedObjects = agedObjects;
        this.agedBytes = agedBytes;
    }

    LeakSite withError(SampleError error) {
        this.error = error;
        return this;
    }

    /** What tells the site apart within a series: its type and its stack. */
    String key() {
        return key(type, stack);
    }

    static String key(String type, List<String> stack) {
        StringBuilder key = new StringBuilder(type);
        for (String frame : stack) key.append('\n').append(frame);
        return key.toString();
    }

    /** The objects at least minAge old, or -1 when that age was not recorded. */
    long objectsAtLeast(long minAge) {
        int at = ageIndex(minAge);
        return at < 0 ? -1 : agedObjects[at];
    }

    private int ageIndex(long minAge) {
        if (ages == null) return -1;
        for (int i = 0; i < ages.length; i++) if (ages[i] == minAge) return i;
        return -1;
    }
}
