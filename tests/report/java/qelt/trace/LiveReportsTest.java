package qelt.trace;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.util.ArrayList;
import java.util.List;
import java.util.Properties;
import java.util.concurrent.Callable;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

/**
 * The entry points of Trace for a running JVM, driven without the agent:
 * every report that needs a native fails, and what is left (the start, the
 * settings, the run record, the page, the replies) is what is checked.
 */
public class LiveReportsTest {
    @Rule
    public TemporaryFolder temporary = new TemporaryFolder();

    /** One test, as the run it follows is one: each start, the writes after it, then the exit. */
    @Test
    public void eachStartTakesItsTimeAndSettingsAndTheWritesFollowThemUntilTheExit() throws Exception {
        File attached = new File(temporary.getRoot(), "attached");
        long before = System.currentTimeMillis();
        Trace.profilingStarted("out=" + attached + ",interval=3,keep=2,service=svc", true);
        long after = System.currentTimeMillis();
        assertEquals(3000, Trace.snapshotIntervalMillis());
        // The first snapshot is due an interval after the start: none is taken yet, and the wait is said.
        long untilDue = Trace.takeDueSnapshot();
        assertTrue(untilDue + " ms", untilDue > 3000 - (System.currentTimeMillis() - before) - 1 && untilDue <= 3000);
        assertEquals("out=" + attached + ";interval=3;snapshots=0", Trace.statusFields());
        assertEquals("reports to " + attached + ", snapshots every 3 s (0 written)", Trace.statusText());

        String reply = quietly(() -> Trace.dump(null));
        // Without the agent, cpu.txt is the first report that fails; the page is written all the same.
        assertTrue(reply, reply.startsWith("error could not write cpu.txt: java.lang.UnsatisfiedLinkError"));
        assertTrue(new File(attached, "report.html").isFile());
        Properties meta = meta(attached);
        long start = Long.parseLong(meta.getProperty("start.millis"));
        assertTrue(before <= start && start <= after);
        assertEquals(meta.getProperty("start.millis"), meta.getProperty("heap.since"));
        assertEquals("svc", meta.getProperty("service"));
        assertEquals(Long.toString(ProcessHandle.current().pid()), meta.getProperty("pid"));
        assertFalse(meta.getProperty("host").isEmpty());
        // Without the agent a snapshot cannot be whole: an error, and not counted.
        String snapshot = quietly(Trace::snapshot);
        assertTrue(snapshot, snapshot.startsWith("error the snapshot " + new File(attached, "snapshots")));
        assertEquals("out=" + attached + ";interval=3;snapshots=0", Trace.statusFields());

        // Started again at start-up's kind of start: no heap.since, no interval, the exit writes where it says.
        File restarted = new File(temporary.getRoot(), "restarted");
        Trace.profilingStarted("out=" + restarted, false);
        assertEquals(0, Trace.snapshotIntervalMillis());
        assertEquals(-1, Trace.takeDueSnapshot());
        assertEquals("reports to " + restarted + ", no snapshots", Trace.statusText());
        File elsewhere = new File(temporary.getRoot(), "elsewhere");
        quietly(() -> Trace.dump(elsewhere.getPath()));
        assertTrue(new File(elsewhere, "report.html").isFile());
        assertFalse(new File(restarted, "report.html").exists());

        StandardError.linesDuring(Trace::forceWriteStatistictToFrontEnd);
        Properties exit = meta(restarted);
        assertFalse(exit.containsKey("heap.since"));
        assertFalse(exit.containsKey("service"));
        assertTrue(Long.parseLong(exit.getProperty("start.millis")) >= start);
        // Once the exit's reports are written, nothing more is.
        assertEquals("error the JVM is shutting down, and its reports are written", quietly(Trace::snapshot));
        assertEquals("error the JVM is shutting down, and its reports are written",
                quietly(() -> Trace.dump(elsewhere.getPath() + "-later")));
        assertFalse(new File(elsewhere.getPath() + "-later").exists());
    }

    /** What the call returns, its lines on standard error put aside. */
    private static String quietly(Callable<String> call) throws Exception {
        List<String> replies = new ArrayList<>();
        StandardError.linesDuring(() -> replies.add(call.call()));
        return replies.get(0);
    }

    private static Properties meta(File folder) throws IOException {
        Properties meta = new Properties();
        try (InputStream in = new FileInputStream(new File(folder, "meta.properties"))) {
            meta.load(in);
        }
        return meta;
    }
}
