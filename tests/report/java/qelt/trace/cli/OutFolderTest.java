package qelt.trace.cli;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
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
        assertEquals(new File(scratch, "b/c").getPath(), OutFolder.forCommand(nested));
        assertTrue(new File(scratch, "b/c").isDirectory());

        File plainFile = new File(scratch, "file");
        assertTrue(plainFile.createNewFile());
        Expect.failure("cannot write into " + plainFile + "/out", () -> OutFolder.forCommand(new File(plainFile, "out")));
        Expect.failure("cannot write into " + plainFile, () -> OutFolder.prepare(plainFile));
        File comma = new File(scratch, "a,b");
        Expect.failure("cannot send " + comma + " to the agent: its path holds a comma", () -> OutFolder.forCommand(comma));
        assertFalse(comma.exists());
        // A folder for quarnel run goes in a system property, where a comma is no separator.
        assertEquals(comma.getPath(), OutFolder.prepare(comma));
    }
}
