package qelt.trace.report;

import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * The page's leak view. Over a profile's snapshots and the report itself
 * (last): the leak suspects (LeakSuspects), each with its curve. From one report folder alone: its
 * sites with the ages of their live objects, for the page to list those
 * older than an age chosen among the recorded ones. Without ages or
 * snapshots, nothing to list.
 */
final class LeakData {
    private LeakData() {}

    /** The rows sent at most: the suspects, and the largest sites at each age. */
    static final int MAX_ROWS = 50;

    /** snapshots: the profile's, oldest first; the reports may be the newest of them (a snapshots folder rendered). */
    static void write(JsonWriter json, SavedReports reports, List<File> snapshots, NameTable names) {
        if (!snapshots.isEmpty()) {
            List<LeakSeries.Point> series;
            try {
                series = LeakSeries.read(snapshots);
            } catch (IOException unreadable) {
                json.beginObject().member("mode", "none").member("note", "The snapshots could not be read: "
                        + unreadable.getMessage()).endObject();
                return;
            }
            // The report itself ends the series: a dump's and the exit's heap come after a full
            // collection, where a snapshot's still holds what died since the last one.
            if (!snapshots.contains(reports.folder)) series.add(new LeakSeries.Point(reports.run.number(RunInfo.END_MILLIS),
                    LeakSites.of(reports.sites, reports.siteAges)));
            writeSeries(json, series, names, reports.run.text(RunInfo.HEAP_NOTE) == null);
        } else {
            writeAges(json, LeakSites.of(reports.sites, reports.siteAges), names);
        }
    }

    private static void writeSeries(JsonWriter json, List<LeakSeries.Point> series, NameTable names,
            boolean endCollected) {
        long oldAge = LeakSuspects.oldAge(series);
        List<LeakSuspect> suspects = LeakSuspects.of(series, oldAge);
        json.beginObject().member("mode", "series").member("oldAge", oldAge);
        json.name("endCollected").value(endCollected);
        json.name("times").beginArray();
        for (LeakSeries.Point point : series) json.value(point.millis);
        json.endArray();
        json.member("suspectsFound", suspects.size());
        json.name("suspects").beginArray();
        for (LeakSuspect suspect : suspects.subList(0, Math.min(MAX_ROWS, suspects.size()))) {
            LeakSite site = suspect.latest;
            json.beginObject();
            writeSite(json, site, names);
            json.member("first", suspect.first).member("grew", suspect.grew).member("windows", suspect.windows);
            json.member("growthObjects", suspect.growthObjects()).member("growthBytes", suspect.growthBytes());
            numbers(json.name("curveObjects"), suspect.objects);
            numbers(json.name("curveBytes"), suspect.bytes);
            long minute = site.objectsAtLeast(SiteAgeFiles.MINUTE);
            long hour = site.objectsAtLeast(SiteAgeFiles.HOUR);
            json.name("spread");
            if (minute < 0 || hour < 0) {
                json.value((String) null);
            } else {
                numbers(json, new long[] {site.objects - minute, minute - hour, hour});
            }
            json.endObject();
        }
        json.endArray().endObject();
    }

    private static void writeAges(JsonWriter json, Map<String, LeakSite> sites, NameTable names) {
        long[] ages = null;
        for (LeakSite site : sites.values()) if (site.ages != null && site.agedObjects != null) ages = site.ages;
        json.beginObject().member("mode", ages == null ? "none" : "ages");
        numbers(json.name("ages"), ages == null ? new long[0] : ages);
        json.name("sites").beginArray();
        for (LeakSite site : ages == null ? new ArrayList<LeakSite>() : largestAtEachAge(sites, ages)) {
            json.beginObject();
            writeSite(json, site, names);
            numbers(json.name("agedObjects"), site.agedObjects);
            numbers(json.name("agedBytes"), site.agedBytes);
            json.endObject();
        }
        json.endArray().endObject();
    }

    /** The MAX_ROWS largest sites by the bytes at least each age old, each once. */
    private static Set<LeakSite> largestAtEachAge(Map<String, LeakSite> sites, long[] ages) {
        List<LeakSite> aged = new ArrayList<>();
        for (LeakSite site : sites.values()) {
            if (site.agedObjects != null && Arrays.equals(site.ages, ages)) aged.add(site);
        }
        Set<LeakSite> chosen = new LinkedHashSet<>();
        for (int i = 0; i < ages.length; i++) {
            final int age = i;
            aged.sort(Comparator.comparingLong((LeakSite site) -> site.agedBytes[age]).reversed()
                    .thenComparing((LeakSite site) -> site.key()));
            for (LeakSite site : aged.subList(0, Math.min(MAX_ROWS, aged.size()))) {
                if (site.agedBytes[age] > 0) chosen.add(site);
            }
        }
        return chosen;
    }

    private static void writeSite(JsonWriter json, LeakSite site, NameTable names) {
        json.member("type", site.type).member("objects", site.objects).member("bytes", site.bytes);
        SampleError.write(json.name("error"), site.error, site.objects, site.bytes);
        json.name("stack").beginArray();
        for (String frame : site.stack) json.value(names.index(frame));
        json.endArray();
    }

    private static void numbers(JsonWriter json, long[] values) {
        json.beginArray();
        for (long value : values) json.value(value);
        json.endArray();
    }
}
