package qelt.trace;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.List;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;
import qelt.trace.report.SafeFiles;

public class ReportWriterTest {
    @Rule
    public TemporaryFolder temporary = new TemporaryFolder();

    /**
     * Without the agent every fetch fails (its natives are not there): each
     * report that needs one is told in a line of its own, what an earlier run
     * left in its place is gone, and the rest is written all the same.
     */
    @Test
    public void eachReportThatFailsIsToldAndLeavesNoEarlierFile() throws Exception {
        File folder = temporary.newFolder("reports");
        String[] earlier = {"cpu.txt", "cpu-earlier.txt", "threads-cpu.txt", "heap.txt", "sites/app.Old.txt",
            "cpu.collapsed", "meta.properties"};
        new File(folder, "sites").mkdir();
        for (String name : earlier) Files.write(new File(folder, name).toPath(), "earlier run".getBytes());

        String stderr = writeInto(folder);

        // What each line says could not be written, up to the reason.
        List<String> told = new ArrayList<>();
        String prefix = "Quarnel: could not write ";
        for (String line : stderr.split("\n")) {
            int reason = line.indexOf(": ", prefix.length());
            if (line.startsWith(prefix)) told.add(line.substring(prefix.length(), reason < 0 ? line.length() : reason));
        }
        assertEquals(stderr, List.of("cpu.txt", "heap.txt", "sites/ without heap.txt"), told);
        // Trees and times with no cpu.txt to go with go silently: cpu.txt's line says it all.
        for (String name : new String[] {"cpu.txt", "cpu-earlier.txt", "threads-cpu.txt", "heap.txt",
                "sites/app.Old.txt"})
            assertFalse(name, new File(folder, name).exists());
        for (String name : new String[] {"meta.properties", "cpu.collapsed", "report.html"}) {
            File file = new File(folder, name);
            assertTrue(name, file.isFile());
            assertFalse(name, new String(Files.readAllBytes(file.toPath()), StandardCharsets.ISO_8859_1)
                    .contains("earlier run"));
        }
    }

    /**
     * Links planted in the folder before the exit: to a file of someone
     * else's, to nowhere, as sites/. Each is told and left as it is, its
     * target neither written nor made; the rest is written, the owner's alone.
     */
    @Test
    public void aLinkInTheFolderIsToldAndNeverFollowed() throws Exception {
        File folder = temporary.newFolder("planted");
        File victim = temporary.newFile("victim");
        Files.write(victim.toPath(), "root's own\n".getBytes(StandardCharsets.UTF_8));
        File nowhere = new File(temporary.getRoot(), "nowhere");
        File elsewhere = temporary.newFolder("elsewhere");
        Files.createSymbolicLink(new File(folder, "meta.properties").toPath(), victim.toPath());
        Files.createSymbolicLink(new File(folder, "cpu.collapsed").toPath(), nowhere.toPath());
        Files.createSymbolicLink(new File(folder, "sites").toPath(), elsewhere.toPath());

        String stderr = writeInto(folder);

        for (String name : new String[] {"meta.properties", "cpu.collapsed", "sites"}) {
            assertTrue(stderr, stderr.contains(new File(folder, name) + " is a symbolic link"));
            assertTrue(name, Files.isSymbolicLink(new File(folder, name).toPath()));
        }
        assertEquals("root's own\n", new String(Files.readAllBytes(victim.toPath()), StandardCharsets.UTF_8));
        assertFalse(nowhere.exists());
        assertEquals(0, elsewhere.list().length);
        for (File file : folder.listFiles()) {
            if (Files.isSymbolicLink(file.toPath())) continue;
            assertEquals(file.getName(), "rw-------", PosixFilePermissions.toString(
                    Files.getPosixFilePermissions(file.toPath(), LinkOption.NOFOLLOW_LINKS)));
            assertFalse(file.getName(), file.getName().startsWith(SafeFiles.TEMPORARY_PREFIX));
        }
    }

    private static String writeInto(File folder) {
        PrintStream err = System.err;
        ByteArrayOutputStream captured = new ByteArrayOutputStream();
        System.setProperty("qelt.trace.out", folder.getPath());
        System.setErr(new PrintStream(captured, true));
        try {
            Trace.forceWriteStatistictToFrontEnd();
        } finally {
            System.setErr(err);
            System.clearProperty("qelt.trace.out");
        }
        return new String(captured.toByteArray(), StandardCharsets.ISO_8859_1);
    }
}
