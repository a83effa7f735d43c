package qelt.trace.report;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.io.FileWriter;
import java.io.IOException;
import java.io.Writer;
import java.nio.file.Files;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

public class HeapSamplingTest {
    @Rule public final TemporaryFolder temporary = new TemporaryFolder();

    @Test
    public void intervalsAreWrittenInTheirLargestWholeUnit() {
        Object[][] cases = {
            {524288L, "512 KiB"}, {65536L, "64 KiB"}, {1L << 20, "1 MiB"}, {3L << 30, "3 GiB"},
            {1536L, "1536 bytes"}, {1000L, "1000 bytes"}, {1L, "1 byte"},
        };
        for (Object[] c : cases) assertEquals(c[1], HeapSampling.size((Long) c[0]));
    }

    @Test
    public void aSampledRunSaysItsHeapNumbersAreEstimates() throws IOException {
        SavedReports sampled = SavedReports.load(smallSampledAt(524288));
        String estimate = HeapSampling.note(524288);
        assertTrue(estimate, estimate.contains("about once every 512 KiB allocated"));
        assertEquals(estimate, HeapSampling.note(sampled.run));
        String page = PageData.of(sampled, Collections.emptyList());
        assertTrue(page.contains("\"heapSampling\":524288"));
        assertTrue(page.contains("\"heapSamplingSize\":\"512 KiB\""));
        assertTrue(page.contains("\"heapEstimate\":\"" + estimate + "\""));
        assertTrue(new DecodedProfile(HeapProfile.of(sampled)).comments.contains(estimate));
    }

    @Test
    public void aRunThatTrackedEveryAllocationSaysNothingOfIt() throws IOException {
        SavedReports exact = Fixtures.load("small");
        assertNull(HeapSampling.note(exact.run));
        String page = PageData.of(exact, Collections.emptyList());
        assertTrue(page.contains("\"heapSampling\":0"));
        assertTrue(page.contains("\"heapEstimate\":null"));
        for (String comment : new DecodedProfile(HeapProfile.of(exact)).comments) {
            assertTrue(comment, !comment.contains("estimated"));
        }
    }

    /**
     * The fixture "sampled": "small" sampled at 512 KiB, with the errors of
     * three of its types (app.Record of 40 samples, java.lang.Object[] of
     * large objects each sure to be sampled, app.Untraced of 2 samples) and
     * of app.Record's sites. Each estimate goes with its range, a thin one
     * says so, and a type without errors shows its number alone.
     */
    @Test
    public void aSampledFolderGivesEachEstimateItsRangeAndAThinOneSaysSo() throws IOException {
        SavedReports sampled = Fixtures.load("sampled");
        String page = PageData.of(sampled, Collections.emptyList());
        long[] record = new SampleError(40, 34800, 20044800).countRange(1200);
        assertTrue(record[0] > 800 && record[0] < 900 && record[1] > 1600 && record[1] < 1700);
        assertTrue(page, page.contains("[\"app.Record\",1200,28800,0,[40," + record[0] + "," + record[1] + ","));
        assertTrue(page, page.contains("[\"java.lang.Object[]\",40,5120,1,[40,40,40,5120,5120,false]]"));
        assertTrue(page, page.contains("[\"app.Untraced\",100,1600,2,[2,") && page.contains(",true]]"));
        assertTrue(page, page.contains("[\"odd type name[]\",3,2048,-1,null]"));
        // The site tree: a node's error after its callees, then its own; app.Record.<init> is thin.
        SiteNode run = sampled.sites.get("app.Record").children.get(0);
        assertEquals(40, run.error.samples);
        assertEquals(0, run.ownError.samples);
        SiteNode init = run.children.get(1).children.get(0);
        assertEquals("app.Record.<init>(()V)", init.name);
        assertTrue(init.ownError.thin(init.ownObjects));
        assertFalse(run.children.get(0).ownError.thin(run.children.get(0).ownObjects));
        assertTrue(page.contains(",[2,") && page.contains("\"heapErrors\":\"" + SampleError.PAGE_NOTE + "\""));
        // The leak view of the folder's ages: none here, so no site; the pprof comment names each error.
        List<String> comments = new DecodedProfile(HeapProfile.of(sampled)).comments;
        assertTrue(comments.toString(), comments.contains("app.Record: 1200 objects, 28800 bytes, "
                + new SampleError(40, 34800, 20044800).text(1200, 28800)));
        assertTrue(comments.toString(), comments.contains(
                "app.Untraced: 100 objects, 1600 bytes, too few samples to say (2 samples)"));
        for (String comment : comments) assertFalse(comment, comment.startsWith("odd type name[]"));
    }

    /** A folder of a sampled run written before errors were: its numbers as they were, no error and no fault. */
    @Test
    public void anOlderSampledFolderRendersWithoutErrors() throws IOException {
        SavedReports older = SavedReports.load(smallSampledAt(524288));
        assertTrue(older.heapErrors.isEmpty());
        String page = PageData.of(older, Collections.emptyList());
        assertTrue(page, page.contains("[\"app.Record\",1200,28800,0,null]"));
        assertTrue(page, page.contains("\"liveError\":null"));
        assertNull(older.sites.get("app.Record").error);
        for (String comment : new DecodedProfile(HeapProfile.of(older)).comments) {
            assertFalse(comment, comment.contains("range"));
        }
    }

    /** Beside an exact run, a sampled one's rows carry its errors; a site's are those of its nodes summed. */
    @Test
    public void aDiffGivesEachSampledRunsErrors() throws IOException {
        SavedReports exact = Fixtures.load("small");
        SavedReports sampled = Fixtures.load("sampled");
        DiffHeap.Row record = null;
        for (DiffHeap.Row row : DiffHeap.types(exact.heap, exact.heapErrors, sampled.heap, sampled.heapErrors)) {
            if (row.type.equals("app.Record")) record = row;
        }
        assertNull(record.errors[0]);
        assertEquals(40, record.errors[1].samples);
        for (DiffHeap.Row row : DiffHeap.sites(exact.sites, sampled.sites)) {
            if (row.site.equals("app.Store.add((Lapp/Record;)V")) assertEquals(33, row.errors[1].samples);
            if (row.type.equals("java.lang.Object[]")) assertNull("no site errors for its tree", row.errors[1]);
        }
    }

    /** A snapshot of a sampled heap gives the timeline the range of its live totals; one without errors none. */
    @Test
    public void theTimelineGivesASampledSnapshotsRange() throws IOException {
        File series = temporary.newFolder("series");
        File errors = null;
        List<File> snapshots = new java.util.ArrayList<>();
        for (String name : new String[] {"20251222-040001", "20251222-040002"}) {
            File from = new File(Fixtures.folder("series"), "snapshots/" + name);
            File to = new File(series, name);
            to.mkdirs();
            for (String file : new String[] {"cpu.txt", "heap.txt", "meta.properties"}) {
                Files.copy(new File(from, file).toPath(), new File(to, file).toPath());
            }
            snapshots.add(to);
            if (errors == null) errors = new File(to, HeapErrors.FILE);
        }
        String heap = new String(Files.readAllBytes(new File(snapshots.get(0), "heap.txt").toPath()), "UTF-8");
        StringBuilder lines = new StringBuilder();
        for (HeapType type : HeapHistogramParser.parse(heap)) lines.append(type.name).append(" 9 4.0e6 2.3e9\n");
        Files.write(errors.toPath(), lines.toString().getBytes("UTF-8"));
        StringBuilder text = new StringBuilder();
        TimelineData.write(new JsonWriter(text), snapshots, new NameTable());
        String json = text.toString();
        int first = json.indexOf("\"error\":[");
        assertTrue(json, first >= 0 && json.indexOf("\"error\":null", first) > first);
    }

    /** A file of site errors that does not fit its tree (cut short, or edited) gives the tree no errors. */
    @Test
    public void siteErrorsOfAnotherShapeAreLeftOut() throws IOException {
        SiteNode tree = AllocationSitesParser.parse("??? 3 24 0 0\n+\na.A.m(()V) 3 24 3 24\n+\n-\n-\n");
        assertFalse(SiteErrors.attach(tree, "??? 3 1 1 0 0 0\n+\na.A.other(()V) 3 1 1 3 1 1\n+\n-\n-\n"));
        assertFalse(SiteErrors.attach(tree, "??? 3 1 1 0 0 0\n+\n-\n"));
        assertNull(tree.children.get(0).error);
        assertTrue(SiteErrors.attach(tree, "??? 3 1 1 0 0 0\n+\na.A.m(()V) 3 1 1 3 1 1\n+\n-\n-\n"));
        assertEquals(3, tree.children.get(0).ownError.samples);
    }

    /** The fixture "small" as a run whose heap was sampled at this interval. */
    private File smallSampledAt(long interval) throws IOException {
        File folder = temporary.newFolder("sampled");
        File small = Fixtures.folder("small");
        for (String name : Arrays.asList("cpu.txt", "heap.txt", "meta.properties")) {
            Files.copy(new File(small, name).toPath(), new File(folder, name).toPath());
        }
        File sites = new File(folder, SiteFiles.FOLDER);
        sites.mkdir();
        for (File site : new File(small, SiteFiles.FOLDER).listFiles()) {
            Files.copy(site.toPath(), new File(sites, site.getName()).toPath());
        }
        try (Writer meta = new FileWriter(new File(folder, RunInfo.FILE), true)) {
            meta.write(RunInfo.HEAP_SAMPLING + "=" + interval + "\n");
        }
        return folder;
    }
}
