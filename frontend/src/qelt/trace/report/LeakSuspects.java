package qelt.trace.report;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The leak suspects of a series of snapshots. A site is followed from the
 * first snapshot that has live objects of it to the last of the series; it
 * counts as 0 where it is absent, so a site that vanishes has shrunk. A
 * suspect spans at least MIN_SNAPSHOTS snapshots, its live objects grew in
 * more than two thirds of the windows it spans, it ends with more objects
 * and bytes than it began with, and at least a quarter of its live objects
 * at its latest snapshot are older than the snapshots' interval: a site whose
 * objects all die young is no suspect, however its count wanders. Where the
 * snapshots recorded no ages, growth alone decides. Largest growth in bytes
 * first; ties by growth in objects, then by type and stack.
 */
final class LeakSuspects {
    private LeakSuspects() {}

    static final int MIN_SNAPSHOTS = 3;

    static List<LeakSuspect> of(List<LeakSeries.Point> series, long oldAge) {
        Map<String, Integer> firstSeen = new LinkedHashMap<>();
        for (int i = 0; i < series.size(); i++) {
            for (String key : series.get(i).sites.keySet()) firstSeen.putIfAbsent(key, i);
        }
        List<LeakSuspect> suspects = new ArrayList<>();
        for (Map.Entry<String, Integer> site : firstSeen.entrySet()) {
            LeakSuspect followed = follow(series, site.getKey(), site.getValue());
            if (followed != null && isSuspect(followed, oldAge)) suspects.add(followed);
        }
        suspects.sort(Comparator.comparingLong(LeakSuspect::growthBytes).reversed()
                .thenComparing(Comparator.comparingLong(LeakSuspect::growthObjects).reversed())
                .thenComparing(suspect -> suspect.latest.key()));
        return suspects;
    }

    /** The site's figures from its first snapshot on; null when it spans too few. */
    private static LeakSuspect follow(List<LeakSeries.Point> series, String key, int first) {
        int span = series.size() - first;
        if (span < MIN_SNAPSHOTS) return null;
        long[] objects = new long[span];
        long[] bytes = new long[span];
        LeakSite latest = null;
        int grew = 0;
        for (int i = 0; i < span; i++) {
            LeakSite site = series.get(first + i).sites.get(key);
            if (site != null) latest = site;
            objects[i] = site == null ? 0 : site.objects;
            bytes[i] = site == null ? 0 : site.bytes;
            if (i > 0 && objects[i] > objects[i - 1]) grew++;
        }
        return new LeakSuspect(latest, first, objects, bytes, span - 1, grew);
    }

    private static boolean isSuspect(LeakSuspect site, long oldAge) {
        if (site.grew * 3 <= site.windows * 2) return false;
        if (site.growthObjects() <= 0 || site.growthBytes() <= 0) return false;
        long old = site.latest.objectsAtLeast(oldAge);
        // The latest snapshot that has it is the last one: it grew to the end.
        return old < 0 || old * 4 >= site.latest.objects;
    }

    /**
     * The age that counts as old: the largest age the snapshots recorded that
     * is not above one and a half of their median interval (the interval
     * itself, as the front end asks for it; a snapshot takes a little longer
     * than its interval), else the smallest recorded; -1 when the snapshots
     * recorded no ages.
     */
    static long oldAge(List<LeakSeries.Point> series) {
        long[] recorded = null;
        for (LeakSeries.Point point : series) {
            for (LeakSite site : point.sites.values()) if (site.ages != null) recorded = site.ages;
        }
        if (recorded == null || recorded.length == 0) return -1;
        long interval = medianInterval(series);
        long old = recorded[0];
        for (long age : recorded) if (age * 2 <= interval * 3 && age > old) old = age;
        return old;
    }

    private static long medianInterval(List<LeakSeries.Point> series) {
        List<Long> gaps = new ArrayList<>();
        for (int i = 1; i < series.size(); i++) {
            long before = series.get(i - 1).millis;
            long after = series.get(i).millis;
            if (before >= 0 && after > before) gaps.add(after - before);
        }
        if (gaps.isEmpty()) return 0;
        Long[] sorted = gaps.toArray(new Long[0]);
        Arrays.sort(sorted);
        return sorted[sorted.length / 2];
    }
}
