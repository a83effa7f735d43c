package qelt.trace;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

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
