package qelt.trace.report;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.Arrays;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.After;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

public class SafeFilesTest {
    @Rule
    public TemporaryFolder temporary = new TemporaryFolder();

    @After
    public void defaultMode() {
        SafeFiles.useMode(FileMode.PRIVATE);
    }

    private static final byte[] VICTIM = "root's own\n".getBytes(StandardCharsets.UTF_8);

    /** A link where a report or its folder goes: neither it nor its target is written, made or removed. */
    @Test
    public void aLinkWhereAReportGoesIsRefusedAndNeverFollowed() throws Exception {
        File folder = temporary.newFolder("out");
        File victim = temporary.newFile("victim");
        Files.write(victim.toPath(), VICTIM);
        Files.setPosixFilePermissions(victim.toPath(), PosixFilePermissions.fromString("rw-------"));
        File missing = new File(temporary.getRoot(), "made-by-the-link");
        File elsewhere = temporary.newFolder("elsewhere");
        link(new File(folder, "cpu.txt"), victim);
        link(new File(folder, "report.html"), missing);
        link(new File(folder, "sites"), elsewhere);
        String[] refused = {"cpu.txt", "report.html", "sites/app.A.txt"};
        for (String name : refused) {
            try {
                SafeFiles.write(new File(folder, name), "written\n".getBytes(StandardCharsets.UTF_8));
                fail("written through the link " + name);
            } catch (SafeFiles.LinkRefused expected) {
                assertTrue(expected.getMessage(), expected.getMessage().contains(" is a symbolic link"));
            }
        }
        try {
            SafeFiles.folder(new File(folder, "sites"));
            fail("a link taken as a folder");
        } catch (SafeFiles.LinkRefused expected) {
            // As asked.
        }
        assertFalse(SafeFiles.remove(new File(folder, "cpu.txt")));
        assertArrayEquals(VICTIM, Files.readAllBytes(victim.toPath()));
        assertEquals("rw-------", permissions(victim));
        assertFalse(missing.exists());
        assertEquals(0, elsewhere.list().length);
        for (String name : new String[] {"cpu.txt", "report.html", "sites"}) {
            assertTrue(name, Files.isSymbolicLink(new File(folder, name).toPath()));
        }
        assertEquals(Arrays.asList("cpu.txt", "report.html", "sites"), names(folder));
    }

    /** A write that fails halfway, as on a full disk, leaves the file as it was and nothing beside it. */
    @Test
    public void aWriteThatFailsLeavesThePreviousFileAndNoOther() throws Exception {
        File folder = temporary.newFolder("out");
        File page = new File(folder, "report.html");
        SafeFiles.write(page, "<html>earlier</html>\n".getBytes(StandardCharsets.UTF_8));
        for (Throwable failure : new Throwable[] {new IOException("No space left on device"),
                new OutOfMemoryError("Java heap space")}) {
            try {
                SafeFiles.writeText(page, out -> {
                    out.write("<html>half");
                    out.flush();
                    if (failure instanceof IOException) throw (IOException) failure;
                    throw (OutOfMemoryError) failure;
                });
                fail("no failure");
            } catch (IOException | OutOfMemoryError thrown) {
                assertEquals(failure, thrown);
            }
            assertEquals("<html>earlier</html>\n", new String(Files.readAllBytes(page.toPath()), StandardCharsets.UTF_8));
            assertEquals(Arrays.asList("report.html"), names(folder));
        }
    }

    /** Files 600 and folders 700 by default, whatever the umask; another mode where asked for. */
    @Test
    public void filesAndFoldersHaveTheModeInForce() throws Exception {
        Object[][] cases = {
            {FileMode.PRIVATE, "rw-------", "rwx------"},
            {FileMode.parse("640"), "rw-r-----", "rwxr-x---"},
            {FileMode.parse("0644"), "rw-r--r--", "rwxr-xr-x"},
            {FileMode.parse("620"), "rw--w----", "rwx-w----"},
        };
        for (Object[] c : cases) {
            SafeFiles.useMode((FileMode) c[0]);
            File folder = new File(temporary.getRoot(), "mode-" + c[0] + "/sites");
            SafeFiles.folder(folder);
            File file = new File(folder, "a.txt");
            SafeFiles.write(file, new byte[] {1});
            // A file written again gets the mode too, as it is a new file.
            SafeFiles.write(file, new byte[] {2});
            assertEquals(c[0] + " file", c[1], permissions(file));
            assertEquals(c[0] + " folder", c[2], permissions(folder));
            assertEquals(c[0] + " folder above", c[2], permissions(folder.getParentFile()));
        }
    }

    @Test
    public void aModeIsOctalWithTheOwnersReadAndWriteAndNoSearchBits() {
        for (String good : new String[] {"600", "0600", "640", "644", "660", "666", " 644 "}) {
            assertEquals(good, Integer.parseInt(good.trim(), 8), FileMode.parse(good).fileBits());
        }
        for (String bad : new String[] {"", "abc", "800", "755", "700", "400", "200", "064", "10644", "6 4", null}) {
            assertNull(bad, FileMode.parse(bad));
        }
    }

    @Test
    public void aNewFolderIsNeverOneThatWasThere() throws Exception {
        File taken = temporary.newFolder("taken");
        File link = new File(temporary.getRoot(), "link");
        link(link, new File(temporary.getRoot(), "nowhere"));
        assertFalse(SafeFiles.newFolder(taken));
        assertFalse(SafeFiles.newFolder(link));
        assertFalse(new File(temporary.getRoot(), "nowhere").exists());
        File fresh = new File(temporary.getRoot(), "fresh");
        assertTrue(SafeFiles.newFolder(fresh));
        assertEquals("rwx------", permissions(fresh));
    }

    private static void link(File link, File target) throws IOException {
        Files.createSymbolicLink(link.toPath(), target.toPath());
    }

    private static String permissions(File file) throws IOException {
        return PosixFilePermissions.toString(Files.getPosixFilePermissions(file.toPath(), LinkOption.NOFOLLOW_LINKS));
    }

    private static List<String> names(File folder) throws IOException {
        try (Stream<Path> files = Files.list(folder.toPath())) {
            return files.map(path -> path.getFileName().toString()).sorted().collect(Collectors.toList());
        }
    }
}
