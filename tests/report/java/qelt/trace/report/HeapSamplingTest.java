package qelt.trace.report;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.io.FileWriter;
import java.io.IOException;
import java.io.Writer;
import java.nio.file.Files;
import java.util.Arrays;
import java.util.Collections;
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
