package qelt.trace.report;

import java.util.Arrays;

/**
 * Where the ages of a type's live objects by allocation site are saved:
 * site-ages/, under the file name of the type's tree in sites/, and which
 * ages a run asks for.
 */
public final class SiteAgeFiles {
    private SiteAgeFiles() {}

    public static final String FOLDER = "site-ages";

    static final long MINUTE = 60_000L;
    static final long HOUR = 60 * MINUTE;

    /**
     * The minimum ages in ms, ascending and each once: a minute, an hour,
     * the run's minimum age of heap.txt and the interval between snapshots
     * (each when above 0). The interval tells which objects have outlived a
     * window; the minute and the hour spread their ages.
     */
    public static long[] asked(long heapMinAge, long intervalMillis) {
        long[] ages = {MINUTE, HOUR, heapMinAge, intervalMillis};
        return Arrays.stream(ages).filter(age -> age > 0).sorted().distinct().toArray();
    }
}
