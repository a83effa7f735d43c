package qelt.trace;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import java.io.BufferedReader;
import java.io.File;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

public class FolderLocksTest {
    @Rule
    public TemporaryFolder temporary = new TemporaryFolder();

    private static final String OWN_PID = Long.toString(ProcessHandle.current().pid());

    /** Another live JVM holds the folder: this one writes beside it, says so once, and keeps to it. */
    @Test
    public void aFolderHeldByAnotherJvmIsLeftToItAndTheReportsGoBeside() throws Exception {
        File folder = new File(temporary.getRoot(), "out");
        Process holder = new ProcessBuilder(new File(System.getProperty("java.home"), "bin/java").getPath(), "-cp",
                System.getProperty("java.class.path"), Holder.class.getName(), folder.getPath())
                .redirectErrorStream(true).start();
        try {
            BufferedReader lines = new BufferedReader(new InputStreamReader(holder.getInputStream(),
                    StandardCharsets.UTF_8));
            assertEquals("held", lines.readLine());
            String holderPid = Long.toString(holder.pid());
            assertEquals(holderPid, lockedPid(folder));

            FolderLocks.Held[] held = new FolderLocks.Held[2];
            List<String> told = StandardError.linesDuring(() -> {
                held[0] = FolderLocks.claim(folder);
                held[1] = FolderLocks.claim(new File(folder, "../out"));
            });
            File beside = new File(folder.getPath() + "-" + OWN_PID);
            assertEquals(Arrays.asList("Quarnel: " + folder + " is written by the JVM " + holderPid + " (it holds "
                    + FolderLocks.FILE + "); this JVM writes its reports beside it, into " + beside), told);
            assertEquals(beside, held[0].folder);
            assertEquals(held[0], held[1]);
            assertEquals(beside + " (beside " + folder + ", which the JVM " + holderPid + " writes)",
                    held[0].describe());
            assertEquals(OWN_PID, lockedPid(beside));
            assertEquals(beside, FolderLocks.whereWritten(folder));
        } finally {
            holder.destroyForcibly();
            assertTrue(holder.waitFor(60, TimeUnit.SECONDS));
        }
    }

    /** The lock file of a JVM that died holds no lock: it is taken over, with this JVM's pid. */
    @Test
    public void theLockOfADeadJvmIsTakenOver() throws Exception {
        File folder = temporary.newFolder("stale");
        Process dead = new ProcessBuilder("true").start();
        assertTrue(dead.waitFor(60, TimeUnit.SECONDS));
        Files.write(new File(folder, FolderLocks.FILE).toPath(), (dead.pid() + "\n").getBytes(StandardCharsets.UTF_8));
        List<String> told = StandardError.linesDuring(() -> assertEquals(folder, FolderLocks.claim(folder).folder));
        assertEquals(Arrays.asList(), told);
        assertNull(FolderLocks.claim(folder).asked);
        assertEquals(OWN_PID, lockedPid(folder));
    }

    /** A folder that cannot be had is named with why, so that the status names no folder as written. */
    @Test
    public void aFolderThatCannotBeHadIsSaidSo() throws Exception {
        File under = new File(temporary.newFile("a-file"), "out");
        try {
            FolderLocks.claim(under);
            org.junit.Assert.fail("claimed " + under);
        } catch (java.io.IOException expected) {
            // As below.
        }
        String described = FolderLocks.describeWhereWritten(under);
        assertTrue(described, described.startsWith(under + " (not written: "));
    }

    private static String lockedPid(File folder) throws Exception {
        return new String(Files.readAllBytes(new File(folder, FolderLocks.FILE).toPath()), StandardCharsets.UTF_8).trim();
    }

    /** A JVM that holds a folder until it is ended. */
    public static final class Holder {
        public static void main(String[] args) throws Exception {
            FolderLocks.claim(new File(args[0]));
            System.out.println("held");
            System.out.flush();
            Thread.sleep(TimeUnit.SECONDS.toMillis(120));
        }
    }
}
