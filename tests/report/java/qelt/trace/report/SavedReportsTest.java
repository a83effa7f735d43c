package qelt.trace.report;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import org.junit.Test;

public class SavedReportsTest {
    private static void write(File file, String text) throws IOException {
        file.getParentFile().mkdirs();
        try (FileOutputStream out = new FileOutputStream(file)) {
            out.write(AgentText.encode(text));
        }
    }

    @Test
    public void siteFilesAreFoundUnderTheTypesFileNames() throws IOException {
        File folder = Files.createTempDirectory("quarnel-saved").toFile();
        write(new File(folder, "heap.txt"), "a/b\\c\u0001[] 2 4096\nplain.Type 1 2048\n");
        File sites = new File(folder, "sites");
        write(new File(sites, "a_b_c_[].txt"), "??? 2 4096 0 0\n+\nx.Y.z(()V) 2 4096 2 4096\n+\n-\n-\n");
        write(new File(sites, "plain.Type.txt"), "??? 1 2048 0 0\n+\n-\n");
        write(new File(sites, "leftover.Kind.txt"), "??? 1 8 0 0\n+\n-\n");
        write(new File(sites, "not-a-tree.txt"), "");
        SavedReports reports = SavedReports.load(folder);
        assertEquals(Arrays.asList("a/b\\c\u0001[]", "plain.Type", "leftover.Kind"),
                new ArrayList<>(reports.sites.keySet()));
        assertEquals("x.Y.z(()V)", reports.sites.get("a/b\\c\u0001[]").children.get(0).name);
        assertTrue(reports.sampling.threads.isEmpty());
        assertTrue(!reports.hasCpuFile && reports.hasHeapFile);
        assertEquals(-1, reports.classesListed);
        assertEquals(-1, reports.run.number(RunInfo.START_MILLIS));
    }

    @Test
    public void theRunIsReadFromMetaProperties() throws IOException {
        SavedReports reports = Fixtures.load("small");
        assertEquals("app.Main", reports.run.text(RunInfo.PROGRAM));
        assertEquals(3, reports.run.agentOptions().mask);
        assertEquals(412, reports.run.number(RunInfo.CLASSES_LOADED));
        assertEquals(4, reports.sampling.threads.size());
    }
}
