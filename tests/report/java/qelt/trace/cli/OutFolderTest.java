package qelt.trace.cli;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import java.io.File;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.Calendar;
import java.util.Comparator;
import java.util.GregorianCalendar;
import java.util.stream.Stream;
import org.junit.Test;

public class OutFolderTest {
    @Test
    public void theDefaultFolderIsNamedByPidAndTimeInTheWorkingFolder() {
        Calendar time = new GregorianCalendar(2026, Calendar.MARCH, 4, 5, 6, 7);
        File folder = OutFolder.defaultFor(4242, time.getTime());
        assertEquals(new File(System.getProperty("user.dir"), "quarnel-4242-20260304-050607"), folder);
    }

    @Test
    public void aFolderIsMadeAndSentAbsoluteOrRefusedBeforeAnythingIsSent() throws Exception {
        File scratch = Files.createTempDirectory("quarnel-out-test").toFile();
        try {
            checkFolders(scratch);
        } finally {
            try (Stream<Path> files = Files.walk(scratch.toPath())) {
                files.sorted(Comparator.reverseOrder()).forEach(path -> path.toFile().delete());
            }
        }
    }

    private static void checkFolders(File scratch) throws Exception {
        File nested = new File(scratch, "a/../b/c");
        assertEquals(new File(scratch, "b/c").getPath(), OutFolder.forCommand(nested, TargetUser.CLIENT));
        assertTrue(new File(scratch, "b/c").isDirectory());
        // Made by the client: the owner's alone, the folder above it too.
        assertEquals("rwx------", permissions(new File(scratch, "b")));
        assertEquals("rwx------", permissions(new File(scratch, "b/c")));

        File plainFile = new File(scratch, "file");
        assertTrue(plainFile.createNewFile());
        File link = new File(scratch, "link");
        Files.createSymbolicLink(link.toPath(), new File(scratch, "b").toPath());
        Object[][] refused = {
            {new File(plainFile, "out"), "cannot write into " + plainFile + "/out: "},
            {plainFile, "cannot write into " + plainFile + ": " + plainFile + " is not a folder"},
            {link, "cannot write into " + link + ": " + link + " is a symbolic link: reports are not written through links"},
        };
        for (Object[] c : refused) {
            try {
                OutFolder.forCommand((File) c[0], TargetUser.CLIENT);
                fail("taken: " + c[0]);
            } catch (Failure failure) {
                assertTrue(failure.getMessage(), failure.getMessage().startsWith((String) c[1]));
            }
        }
        File comma = new File(scratch, "a,b");
        Expect.failure("cannot send " + comma + " to the agent: its path holds a comma",
                () -> OutFolder.forCommand(comma, TargetUser.CLIENT));
        assertFalse(comma.exists());
        // A folder for quarnel run goes in a system property, where a comma is no separator.
        assertEquals(comma.getPath(), OutFolder.prepare(comma, TargetUser.CLIENT));
    }

    @Test
    public void theDefaultFolderIsNeverOneThatWasThereAlready() throws Exception {
        File scratch = Files.createTempDirectory("quarnel-default-test").toFile();
        try {
            File base = new File(scratch, "quarnel-42-20260304-050607");
            // Planted before the client runs: a folder, and a link under the next name.
            assertTrue(base.mkdir());
            File planted = new File(base.getPath() + "-2");
            Files.createSymbolicLink(planted.toPath(), base.toPath());
            String made = OutFolder.createDefault(base, TargetUser.CLIENT);
            assertEquals(base.getPath() + "-3", made);
            assertEquals("rwx------", permissions(new File(made)));
            assertEquals(base.getPath() + "-4", OutFolder.createDefault(base, TargetUser.CLIENT));
            assertTrue(Files.isSymbolicLink(planted.toPath()));
        } finally {
            try (Stream<Path> files = Files.walk(scratch.toPath())) {
                files.sorted(Comparator.reverseOrder()).forEach(path -> path.toFile().delete());
            }
        }
    }

    private static String permissions(File file) throws Exception {
        return PosixFilePermissions.toString(Files.getPosixFilePermissions(file.toPath(), LinkOption.NOFOLLOW_LINKS));
    }
}
