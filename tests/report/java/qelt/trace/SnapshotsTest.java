package qelt.trace;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Properties;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;
import qelt.trace.report.CpuText;

/** A run of snapshots on reports of the test's own, as the agent would give them. */
public class SnapshotsTest {
    private static final long START = 1766376000000L;
    private static final String PARSE = "app.M.run;app.P.parse";
    private static final String DRAW = "app.M.run;app.R.draw";

    @Rule
    public TemporaryFolder temporary = new TemporaryFolder();

    /** The cumulative sampling report it is given, or none; a small heap of one type. */
    private static final class GivenReports implements AgentReports {
        String cpu;
        /** The threads' own CPU times, as the host gives them; none without. */
        String times;
        String earlierTrees = "";

        @Override
        public byte[] samplingReport() {
            return cpu == null ? null : Bytes.of(cpu);
        }

        @Override
        public byte[] threadCpuTimes() {
            return times == null ? null : Bytes.of(times);
        }

        @Override
        public byte[] earlierTrees() {
            return earlierTrees == null ? null : Bytes.of(earlierTrees);
        }

        @Override
        public byte[] heapHistogram(long minAge) {
            return Bytes.of("app.Record 10 2048\n");
        }

        @Override
        public byte[] allocationSites(String type) {
            return Bytes.of("??? 10 2048 0 0\n+\napp.M.run(()V) 10 2048 10 2048\n+\n-\n-\n");
        }
    }

    @Test
    public void eachWindowHoldsTheSamplesSinceTheLastSnapshotWritten() throws Exception {
        File out = temporary.getRoot();
        GivenReports agent = new GivenReports();
        Snapshots snapshots = new Snapshots(START, agent);
        long second = START + 1000;

        agent.cpu = new CpuText().add("main", PARSE, 3).text();
        File first = folderOf(snapshots.take(out, 3, second));
        assertEquals(Arrays.asList("app.M.run;app.P.parse 3"), window(first));
        assertEquals(Arrays.asList(START, second), windowTimes(first));

        // In the same second: a name of its own, and only what grew since.
        agent.cpu = new CpuText().add("main", PARSE, 5).add("main", DRAW, 1).text();
        File sameSecond = folderOf(snapshots.take(out, 3, second + 400));
        assertEquals(first.getName() + "-2", sameSecond.getName());
        assertEquals(Arrays.asList("app.M.run;app.P.parse 2", "app.M.run;app.R.draw 1"), window(sameSecond));

        // No sampling report: told in one line, and the window's baseline stays.
        agent.cpu = null;
        List<String> reply = new ArrayList<>();
        List<String> told = StandardError.linesDuring(() -> reply.add(snapshots.take(out, 3, second + 2000)));
        assertEquals(1, told.size());
        assertEquals("error " + told.get(0).substring("Quarnel: ".length()), reply.get(0));
        assertTrue(told.get(0), told.get(0).matches("Quarnel: the snapshot .* is not complete: could not write "
                + "cpu.txt: the agent gave no report \\(and 1 more\\)"));

        agent.cpu = new CpuText().add("main", PARSE, 6).add("main", DRAW, 4).text();
        File afterFailure = folderOf(snapshots.take(out, 3, second + 3000));
        assertEquals(Arrays.asList("app.M.run;app.P.parse 1", "app.M.run;app.R.draw 3"), window(afterFailure));
        assertEquals(Arrays.asList(second + 400, second + 3000), windowTimes(afterFailure));

        assertEquals(3, snapshots.written());
        List<String> kept = Arrays.asList(new File(out, SnapshotFolders.FOLDER).list());
        Collections.sort(kept);
        assertEquals("the oldest beyond three went", 3, kept.size());
        assertTrue(kept.toString(), !kept.contains(first.getName()) && kept.contains(afterFailure.getName()));
        for (String report : new String[] {"cpu.txt", "heap.txt", "sites/app.Record.txt", "report.html",
            "cpu.pb.gz", "heap.pb.gz", "window/cpu.pb.gz"}) {
            assertTrue(report, new File(afterFailure, report).isFile());
        }
    }

    /**
     * Each snapshot keeps the threads' own CPU times beside its cpu.txt, and
     * its window is charged what each thread used since the snapshot before.
     */
    @Test
    public void eachWindowIsChargedTheCpuTimeItsThreadsUsedInIt() throws Exception {
        File out = temporary.getRoot();
        GivenReports agent = new GivenReports();
        Snapshots snapshots = new Snapshots(START, agent);

        agent.cpu = new CpuText().add("main", PARSE, 3).add("pool", DRAW, 1).text();
        agent.times = "Thread|main|30000000\nThread|pool|5000000\n";
        File first = folderOf(snapshots.take(out, 3, START + 1000));
        assertEquals(agent.times, read(new File(first, "threads-cpu.txt")));
        assertEquals(Arrays.asList("Thread|main|0", "ThreadCpu|30000000", "Thread|pool|0", "ThreadCpu|5000000"),
                threadLines(first));

        // main used 60 ms more over its 3 new samples; pool's clock was not read this time.
        agent.cpu = new CpuText().add("main", PARSE, 5).add("main", DRAW, 1).add("pool", DRAW, 2).text();
        agent.times = "Thread|main|90000000\nThread|pool|-1\n";
        File second = folderOf(snapshots.take(out, 3, START + 2000));
        assertEquals(Arrays.asList("Thread|main|0", "ThreadCpu|60000000", "Thread|pool|0"), threadLines(second));
        String calls = read(new File(second, "window/calls.txt"));
        assertTrue(calls, calls.startsWith("Times|nanoseconds\n"));
        assertTrue("pool keeps the sampler's 2 ms for its new sample", calls.contains(
                "CallTree|0|pool|app.M.run(()V)|1|2000000|0\n"));
    }

    private static List<String> threadLines(File snapshot) throws IOException {
        List<String> lines = new ArrayList<>();
        for (String line : read(new File(snapshot, "window/calls.txt")).split("\n")) {
            if (line.startsWith("Thread")) lines.add(line);
        }
        return lines;
    }

    private static String read(File file) throws IOException {
        return new String(Files.readAllBytes(file.toPath()), StandardCharsets.UTF_8);
    }

    /**
     * A tree replaced between two snapshots is in the second's earlier trees:
     * its samples since count, and take their share of the thread's time.
     */
    @Test
    public void aWindowKeepsTheSamplesOfATreeThatStartedOver() throws Exception {
        File out = temporary.getRoot();
        GivenReports agent = new GivenReports();
        Snapshots snapshots = new Snapshots(START, agent);
        String work = "app.W.loop;app.W.work";

        agent.cpu = new CpuText().add("main", PARSE, 3).text();
        agent.times = "Thread|main|30000000\n";
        folderOf(snapshots.take(out, 3, START + 1000));
        agent.cpu = new CpuText().add("main", work, 2).text();
        agent.earlierTrees = new CpuText().add("main", PARSE, 5).text();
        agent.times = "Thread|main|70000000\n";
        File second = folderOf(snapshots.take(out, 3, START + 2000));
        assertEquals(Arrays.asList("app.M.run;app.P.parse 2", "app.W.loop;app.W.work 2"), window(second));
        assertEquals(agent.earlierTrees, new String(Files.readAllBytes(new File(second, "cpu-earlier.txt").toPath()),
                StandardCharsets.UTF_8));
        // main's 40 ms in the window, over its 2 new samples in the earlier tree and 2 in the new one.
        String calls = read(new File(second, "window/calls.txt"));
        for (String root : new String[] {"app.M.run(()V)", "app.W.loop(()V)"}) {
            assertTrue(calls, calls.contains("CallTree|0|main|" + root + "|2|20000000|0\n"));
        }

        // Without them the snapshot is told incomplete, and the window holds the current tree alone.
        agent.cpu = new CpuText().add("main", work, 3).text();
        agent.earlierTrees = null;
        List<String> told = StandardError.linesDuring(() -> snapshots.take(out, 3, START + 3000));
        assertEquals(1, told.size());
        assertTrue(told.get(0), told.get(0).endsWith("could not write cpu-earlier.txt: the agent gave no earlier trees"));
    }

    /**
     * Scheduled snapshots each say their due time; a write that ran past the
     * next due time makes that one late, or, more than half an interval on,
     * skipped, and the windows still tile. The page's timeline says it.
     */
    @Test
    public void aWriteThatRanOverGivesALateOrSkippedSnapshotSaidInItsRecordAndTheTimeline() throws Exception {
        File out = temporary.getRoot();
        GivenReports agent = new GivenReports();
        agent.cpu = new CpuText().add("main", PARSE, 3).text();
        Snapshots snapshots = new Snapshots(START, agent);
        long second = 1000;
        assertEquals(null, snapshots.takeDue(out, 10, second, START + 999));
        File onTime = folderOf(snapshots.takeDue(out, 10, second, START + 1000));
        // The write of the first ran to 2,300 ms: the second is taken then, late.
        File late = folderOf(snapshots.takeDue(out, 10, second, START + 2300));
        // The next write ran to 3,600 ms, more than half an interval past its due time: skipped.
        assertEquals(null, snapshots.takeDue(out, 10, second, START + 3600));
        assertEquals(400, snapshots.untilDue(START + 3600, second));
        File afterSkip = folderOf(snapshots.takeDue(out, 10, second, START + 4000));
        File unscheduled = folderOf(snapshots.take(out, 10, START + 4500));

        String[][] expected = {
            // due, late, skipped, window start, window end
            {"1000", null, null, "0", "1000"},
            {"2000", "300", null, "1000", "2300"},
            {"4000", null, "1", "2300", "4000"},
            {null, null, null, "4000", "4500"},
        };
        File[] taken = {onTime, late, afterSkip, unscheduled};
        for (int i = 0; i < taken.length; i++) {
            Properties meta = meta(taken[i]);
            String[] keys = {"snapshot.due.millis", "snapshot.late.millis", "snapshot.skipped",
                "window.start.millis", "window.end.millis"};
            for (int k = 0; k < keys.length; k++) {
                String value = meta.getProperty(keys[k]);
                boolean time = k == 0 || k >= 3;
                String got = value == null ? null : time ? Long.toString(Long.parseLong(value) - START) : value;
                assertEquals(taken[i].getName() + " " + keys[k], expected[i][k], got);
            }
        }

        qelt.trace.report.ReportRenderer.render(out);
        String page = read(new File(out, "report.html"));
        assertTrue(page, page.contains("\"due\":" + (START + 2000) + ",\"late\":300,\"skipped\":0"));
        assertTrue(page, page.contains("\"due\":" + (START + 4000) + ",\"late\":0,\"skipped\":1"));
        assertTrue(page, page.contains("\"due\":-1,\"late\":0,\"skipped\":0"));
    }

    private static Properties meta(File snapshot) throws IOException {
        Properties meta = new Properties();
        try (InputStream in = new FileInputStream(new File(snapshot, "meta.properties"))) {
            meta.load(in);
        }
        return meta;
    }

    @Test
    public void aSnapshotThatCannotHaveAFolderSaysSo() throws Exception {
        File notAFolder = temporary.newFile("out");
        List<String> reply = new ArrayList<>();
        List<String> told = StandardError.linesDuring(
                () -> reply.add(new Snapshots(START, new GivenReports()).take(notAFolder, 3, START)));
        String line = "could not take a snapshot: cannot write into " + notAFolder + ": " + notAFolder
                + " is not a folder";
        assertEquals(Arrays.asList("Quarnel: " + line), told);
        assertEquals("error " + line, reply.get(0));
    }

    private static File folderOf(String reply) {
        assertTrue(reply, reply.startsWith("ok /"));
        return new File(reply.substring(3));
    }

    private static List<String> window(File snapshot) throws IOException {
        byte[] collapsed = Files.readAllBytes(new File(snapshot, "window/cpu.collapsed").toPath());
        List<String> lines = new ArrayList<>(Arrays.asList(new String(collapsed, StandardCharsets.UTF_8).split("\n")));
        Collections.sort(lines);
        return lines;
    }

    private static List<Long> windowTimes(File snapshot) throws IOException {
        Properties meta = new Properties();
        try (InputStream in = new FileInputStream(new File(snapshot, "meta.properties"))) {
            meta.load(in);
        }
        return Arrays.asList(Long.valueOf(meta.getProperty("window.start.millis")),
                Long.valueOf(meta.getProperty("window.end.millis")));
    }
}
