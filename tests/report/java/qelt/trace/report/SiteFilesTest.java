package qelt.trace.report;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.Arrays;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import org.junit.Test;

/** The file names of sites/: short enough for any name, one file a type, today's names kept where they can be. */
public class SiteFilesTest {
    private static final String HASHED = "~[0-9a-f]{24}\\.txt";

    private static int bytes(String fileName) {
        return fileName.getBytes(StandardCharsets.UTF_8).length;
    }

    @Test
    public void namesAFileCanHoldUnchangedKeepTheirFile() {
        for (String type : new String[] {"app.Record", "java.lang.Object[]", "odd type name[]", "Col_A",
                "L".repeat(251), "app.R\u00fcn"}) {
            assertEquals(type + ".txt", fileName(type));
        }
    }

    @Test
    public void distinctTypesNeverShareAFileAndEveryNameFits() {
        List<String> types = Arrays.asList("Col\tA", "Col_A", "Col/A", "Col\\A", "L".repeat(252), "L".repeat(300),
                "L".repeat(300) + "x", "\u00e9".repeat(300), "\u00e9".repeat(300) + "x",
                "app.Main$$Lambda$14/0x0000000800c03000",
                "Col_A~0123456789abcdef01234567");
        Set<String> files = new HashSet<>();
        for (String type : types) {
            String file = fileName(type);
            assertTrue(file, files.add(file));
            assertTrue(file, bytes(file) <= SiteFiles.MOST_BYTES);
        }
        assertTrue(fileName("Col\tA").matches("Col_A" + HASHED));
        assertTrue(fileName("L".repeat(300)).matches("L{226}" + HASHED));
        // Cut at a whole character: 113 of two bytes each.
        assertTrue(fileName("\u00e9".repeat(300)).matches("\u00e9{113}" + HASHED));
        assertTrue("a name that looks hashed is hashed again", fileName("Col_A~0123456789abcdef01234567")
                .matches("Col_A~0123456789abcdef01234567" + HASHED));
        assertNotEquals(fileName("Col\tA"), fileName("Col\nA"));
    }

    @Test
    public void treesOfFoldersWrittenBeforeTheHashStillRead() throws IOException {
        String lambda = "app.Main$$Lambda$14/0x0000000800c03000";
        File folder = Files.createTempDirectory("quarnel-site-files").toFile();
        File sites = new File(folder, SiteFiles.FOLDER);
        assertTrue(sites.mkdir());
        Files.write(new File(folder, "heap.txt").toPath(), (lambda + " 2 4096\nCol\\tA 1 2048\nCol_A 1 2048\n")
                .getBytes(StandardCharsets.UTF_8));
        // As earlier writers named them: the lambda's changed name without a hash, and one file for both Col types.
        write(new File(sites, "app.Main$$Lambda$14_0x0000000800c03000.txt"), "app.Lambda.make(()V)");
        write(new File(sites, "Col_A.txt"), "app.Col.make(()V)");
        SavedReports reports = SavedReports.load(folder);
        assertEquals("app.Lambda.make(()V)", reports.sites.get(lambda).children.get(0).name);
        assertEquals("the file of the name that maps to it unchanged", "app.Col.make(()V)",
                reports.sites.get("Col_A").children.get(0).name);
        assertEquals(Arrays.asList(lambda, "Col_A"), Arrays.asList(reports.sites.keySet().toArray()));
    }

    private static void write(File file, String maker) throws IOException {
        String tree = "??? 1 16 0 0\n+\n" + maker + " 1 16 1 16\n+\n-\n-\n";
        Files.write(file.toPath(), tree.getBytes(StandardCharsets.UTF_8));
    }

    private static String fileName(String type) {
        String saved = System.getProperty("sun.jnu.encoding");
        try {
            System.setProperty("sun.jnu.encoding", "UTF-8");
            return SiteFiles.fileName(type);
        } finally {
            if (saved == null) System.clearProperty("sun.jnu.encoding");
            else System.setProperty("sun.jnu.encoding", saved);
        }
    }
}
