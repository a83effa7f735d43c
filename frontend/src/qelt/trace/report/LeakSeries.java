package qelt.trace.report;

import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

/**
 * The allocation sites of each snapshot of a profile, oldest first. Only
 * what the leak suspects need is read: heap.txt (for the types' names),
 * sites/, site-ages/ and meta.properties; cpu.txt, the largest file, is
 * left alone.
 */
final class LeakSeries {
    private LeakSeries() {}

    /** One snapshot: when it was taken (ms since 1970, -1 when unknown) and its sites by key. */
    static final class Point {
        final long millis;
        final Map<String, LeakSite> sites;

        Point(long millis, Map<String, LeakSite> sites) {
            this.millis = millis;
            this.sites = sites;
        }
    }

    static List<Point> read(List<File> snapshots) throws IOException {
        List<Point> points = new ArrayList<>(snapshots.size());
        for (File snapshot : snapshots) {
            String heap = SavedReports.readIfThere(new File(snapshot, SavedReports.HEAP_FILE));
            List<HeapType> types = HeapHistogramParser.parse(heap == null ? "" : heap);
            Map<String, SiteNode> sites = SavedReports.readSites(new File(snapshot, SiteFiles.FOLDER), types);
            SavedReports.readSiteErrors(snapshot, sites);
            RunInfo run = SavedReports.readRunInfo(new File(snapshot, RunInfo.FILE));
            long millis = run.number(RunInfo.WINDOW_END_MILLIS);
            if (millis < 0) millis = run.number(RunInfo.END_MILLIS);
            points.add(new Point(millis, LeakSites.of(sites, SavedReports.readSiteAges(snapshot, sites))));
        }
        return points;
    }
}
