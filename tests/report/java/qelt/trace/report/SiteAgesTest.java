package qelt.trace.report;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.util.Map;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

public class SiteAgesTest {
    @Rule
    public TemporaryFolder temporary = new TemporaryFolder();

    @Test
    public void theAgesAskedForAreAscendingAndEachOnce() {
        long[][][] cases = {
            {{0, 0}, {60_000, 3_600_000}},
            {{500, 1000}, {500, 1000, 60_000, 3_600_000}},
            {{60_000, 60_000}, {60_000, 3_600_000}},
            {{7_200_000, 0}, {60_000, 3_600_000, 7_200_000}},
        };
        for (long[][] c : cases) assertArrayEquals(c[1], SiteAgeFiles.asked(c[0][0], c[0][1]));
    }

    @Test
    public void anAgesTreeHoldsNamesWithBlanksAndSkipsBrokenLines() {
        SiteAgesParser.Parsed parsed = SiteAgesParser.parse("ages 1000 60000\n??? 3 24 0 0 1 8 0 0\n+\n"
                + "app.A.with blank(()V) 3 24 2 16 1 8 1 8\n+\nnot a node 1 2\n+\n-\n"
                + "app.B.b(()V) 1 8 1 8 0 0 0 0\n+\n-\n-\n-\n");
        assertArrayEquals(new long[] {1000, 60000}, parsed.ages);
        SiteAgeNode a = parsed.root.children.get(0);
        assertEquals("app.A.with blank(()V)", a.name);
        assertEquals(2, a.ownObjects(0));
        assertEquals(8, a.ownBytes(1));
        assertEquals("app.B.b(()V)", a.children.get(0).name);
        assertEquals(1, a.children.size());
        for (String bad : new String[] {"", "??? 1 8 0 0\n+\n-\n", "ages x\n??? 1 8 0 0\n+\n-\n", "ages 1\n"}) {
            assertNull(bad, SiteAgesParser.parse(bad));
        }
    }

    @Test
    public void aFolderWithoutAgesHasSitesAndNoAges() throws Exception {
        File folder = LeakFolders.write(temporary.newFolder("old"), 0,
                new LeakFolders.Sites().site("app.T", "app.T.make(()V)", 4, 2), true);
        SavedReports reports = SavedReports.load(folder);
        assertTrue(reports.siteAges.isEmpty());
        Map<String, LeakSite> sites = LeakSites.of(reports.sites, reports.siteAges);
        LeakSite site = sites.values().iterator().next();
        assertEquals(4, site.objects);
        assertEquals(-1, site.objectsAtLeast(1000));
        assertTrue(PageData.of(reports, ReportRenderer.EXPORTS).contains("\"leaks\":{\"mode\":\"none\""));
    }

    @Test
    public void aFolderWithAgesListsItsSitesAtEachAge() throws Exception {
        File folder = LeakFolders.write(temporary.newFolder("new"), 0,
                new LeakFolders.Sites().site("app.T", "app.T.make(()V)", 4, 3).site("app.T", "app.T.keep(()V)", 2, 0),
                false);
        SavedReports reports = SavedReports.load(folder);
        Map<String, LeakSite> sites = LeakSites.of(reports.sites, reports.siteAges);
        assertEquals(2, sites.size());
        LeakSite make = sites.get(LeakSite.key("app.T", java.util.Arrays.asList("app.T.make(()V)")));
        assertArrayEquals(new long[] {3, 0, 0}, make.agedObjects);
        assertArrayEquals(new long[] {24, 0, 0}, make.agedBytes);
        String page = PageData.of(reports, ReportRenderer.EXPORTS);
        assertTrue(page, page.contains("\"leaks\":{\"mode\":\"ages\",\"ages\":[1000,60000,3600000],\"sites\":["));
    }

    /** The two trees are read side by side; one that is not the other's shape is matched to it by stack. */
    @Test
    public void agesInAnotherOrderThanTheSiteTreeGoToTheSameSites() throws Exception {
        File folder = LeakFolders.write(temporary.newFolder("edited"), 0,
                new LeakFolders.Sites().site("app.T", "app.T.make(()V)", 4, 3).site("app.T", "app.T.keep(()V)", 2, 1),
                false);
        SavedReports reports = SavedReports.load(folder);
        Map<String, LeakSite> aligned = LeakSites.of(reports.sites, reports.siteAges);
        LeakFolders.write(new File(folder, "site-ages/app.T.txt"), "ages 1000 60000 3600000\n"
                + "??? 4 32 0 0 0 0 0 0 0 0 0 0\n+\n"
                + "app.T.keep(()V) 1 8 1 8 0 0 0 0 0 0 0 0\n+\n-\n"
                + "app.T.make(()V) 3 24 3 24 0 0 0 0 0 0 0 0\n+\n-\n-\n");
        SavedReports edited = SavedReports.load(folder);
        Map<String, LeakSite> matched = LeakSites.of(edited.sites, edited.siteAges);
        assertEquals(aligned.keySet(), matched.keySet());
        for (String key : aligned.keySet()) {
            assertArrayEquals(key, aligned.get(key).agedObjects, matched.get(key).agedObjects);
            assertArrayEquals(key, aligned.get(key).agedBytes, matched.get(key).agedBytes);
        }
        assertArrayEquals(new long[] {1, 0, 0}, matched.get(LeakSite.key("app.T",
                java.util.Arrays.asList("app.T.keep(()V)"))).agedObjects);
    }
}
