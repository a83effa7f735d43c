package qelt.trace.report;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

/**
 * Each thread charged its own CPU time (threads-cpu.txt) in place of the
 * sampler's readings: how readings pair with threads, how a thread's time
 * is spread over its samples, and a snapshot's window charged the time its
 * threads used in it.
 */
public class OwnCpuTimeTest {
    private static final long MS = 1_000_000;
    private static final String PARSE = "app.M.run;app.P.parse";
    private static final String DRAW = "app.M.run;app.R.draw";

    @Rule
    public TemporaryFolder temporary = new TemporaryFolder();

    private static List<ThreadCpuTimes.Reading> readings(Object... nameThenNanos) {
        List<ThreadCpuTimes.Reading> readings = new ArrayList<>();
        for (int i = 0; i < nameThenNanos.length; i += 2) {
            readings.add(new ThreadCpuTimes.Reading((String) nameThenNanos[i], ((Number) nameThenNanos[i + 1]).longValue()));
        }
        return readings;
    }

    private static List<SampledThread> threads(String... names) {
        List<SampledThread> threads = new ArrayList<>();
        for (String name : names) threads.add(new SampledThread(name, 0));
        return threads;
    }

    @Test
    public void readingsPairByTheirPlaceAmongThreadsOfOneName() {
        List<SampledThread> threads = threads("a", "w", "b", "w");
        Object[][] cases = {
            {"in the report's order", readings("a", 1, "w", 2, "b", 3, "w", 4), new long[] {1, 2, 3, 4}},
            {"b ended between the two reads: among the b's its place is the same",
                readings("a", 1, "w", 2, "w", 4, "b", 3), new long[] {1, 2, 3, 4}},
            {"a w fewer: no w is paired", readings("a", 1, "w", 2, "b", 3), new long[] {1, -1, 3, -1}},
            {"a w more: no w is paired", readings("a", 1, "w", 2, "w", 5, "b", 3, "w", 4), new long[] {1, -1, 3, -1}},
            {"a clock not read", readings("a", -1, "w", 2, "b", 3, "w", 4), new long[] {-1, 2, 3, 4}},
            {"no threads-cpu.txt", null, new long[] {-1, -1, -1, -1}},
        };
        for (Object[] c : cases) {
            @SuppressWarnings("unchecked")
            List<ThreadCpuTimes.Reading> given = (List<ThreadCpuTimes.Reading>) c[1];
            assertArrayEquals((String) c[0], (long[]) c[2], OwnCpuTime.paired(threads, given));
        }
    }

    @Test
    public void theLinesUndoTheirEscapesAndPassOverWhatDoesNotFit() {
        List<ThreadCpuTimes.Reading> parsed = ThreadCpuTimes.parse("Thread|main|12\n"
                + "Thread|pool|io|7\n"
                + "Thread|two\\nlines\\\\and\\r|3\n"
                + "Thread|lost|-1\n"
                + "Thread|cut short|\n"
                + "Method|0|main|x|1|1|1|1|\n"
                + "Thread|last|5");
        List<String> got = new ArrayList<>();
        for (ThreadCpuTimes.Reading reading : parsed) got.add(reading.name + "=" + reading.nanos);
        assertEquals(Arrays.asList("main=12", "pool|io=7", "two\nlines\\and\r=3", "lost=-1", "last=5"), got);
    }

    /** The samples of a thread: 1 in run, 2 in run;parse, 4 in run;draw, 2 ms each as the sampler read them. */
    private static SamplingReport sevenSamples() {
        return SamplingReportParser.parse(new CpuText().add("main", "app.M.run", 1).add("main", PARSE, 2)
                .add("main", DRAW, 4).add("idle", "app.I.idle", 3).text());
    }

    @Test
    public void aThreadsNodesAddUpToItsOwnTimeAndTheOthersKeepTheSamplers() {
        SamplingReport report = sevenSamples();
        // 1,000,000,003 ns over 7 samples: no sample's share is a whole nanosecond.
        OwnCpuTime.charge(report, readings("main", 1_000_000_003L, "idle", -1));
        SampledThread main = report.threads.get(0);
        assertEquals(1_000_000_003L, main.cpuNanos);
        CallNode run = main.roots.get(0);
        assertEquals("the root holds the thread's whole time", 1_000_000_003L, run.time);
        long own = 0;
        for (TreeWalk<CallNode> walk = new TreeWalk<>(run, node -> node.children); walk.next(); ) {
            if (walk.leaving()) continue;
            CallNode node = walk.node();
            own += node.ownTime;
            long callees = 0;
            for (CallNode child : node.children) callees += child.time;
            assertEquals(node.name, node.ownTime + callees, node.time);
            assertEquals(node.name, 1_000_000_003.0 * node.samples / 7, node.time, 1.0);
        }
        assertEquals("the own times add up to the thread's time exactly", 1_000_000_003L, own);
        SampledThread idle = report.threads.get(1);
        assertTrue(!idle.ownClock());
        assertEquals("no reading: the sampler's 2 ms a sample", 6 * MS, idle.roots.get(0).time);
        assertArrayEquals(new long[] {1, 1}, report.clocks());
    }

    @Test
    public void theFixturesThreadsAreChargedTheirOwnTimesTheirBillsToo() throws IOException {
        SavedReports reports = Fixtures.load("own-cpu");
        Map<String, List<Long>> roots = new HashMap<>();
        for (SampledThread thread : reports.sampling.threads) {
            long time = 0;
            for (CallNode root : thread.roots) time += root.time;
            roots.computeIfAbsent(thread.name, name -> new ArrayList<>()).add(time);
        }
        assertEquals(Arrays.asList(2000 * MS), roots.get("main"));
        assertEquals("two of one name, in their places", Arrays.asList(400 * MS, 1000 * MS), roots.get("worker"));
        assertEquals("no reading: the sampler's 3 ms", Arrays.asList(3 * MS), roots.get("pool|io"));
        assertEquals("its earlier tree holds the other 3 of its 6 samples", Arrays.asList(600 * MS),
                roots.get("restarted"));
        assertEquals(Arrays.asList(7 * MS), roots.get("back\\slash"));
        assertEquals("never sampled: nothing to charge", Arrays.asList(0L), roots.get("idle"));
        assertEquals(5 * MS, reports.sampling.threads.get(5).cpuNanos);
        assertArrayEquals(new long[] {5, 1}, reports.sampling.clocks());
        // Work.spin's bill: 5, 4, 2, 6 and 1 samples of threads charged 250, 100, 500, 100 and 7 ms each.
        for (MethodTotals method : reports.sampling.allMethods) {
            if (method.name.equals("app.Work.spin(()V)")) {
                assertEquals(3257 * MS, method.time);
                assertEquals(3257 * MS, method.selfTime);
            }
        }
        String page = PageData.of(reports, ReportRenderer.EXPORTS);
        assertTrue(page, page.contains("\"name\":\"main\",\"samples\":8,\"treeSamples\":8,\"earlierTrees\":0,"
                + "\"lastSampleTime\":100,\"cpuNanos\":2000000000,"));
        assertTrue(page, page.contains("\"name\":\"pool|io\",\"samples\":3,\"treeSamples\":3,\"earlierTrees\":0,"
                + "\"lastSampleTime\":120,\"cpuNanos\":null,"));
        assertTrue(page, page.contains("\"name\":\"restarted\",\"samples\":6,\"treeSamples\":6,\"earlierTrees\":1,"
                + "\"lastSampleTime\":130,\"cpuNanos\":600000000,"));
        assertTrue(page, page.contains("\"clock\":[5,1],\"threadTimes\":true"));
    }

    @Test
    public void theDiffComparesTheThreadsOwnTimes() throws IOException {
        DiffSide side = DiffSide.load(Fixtures.folder("own-cpu"));
        Map<String, long[]> threads = DiffMethods.threads(side.cpu, side.cpu);
        assertEquals(1400 * MS, threads.get("worker")[5]);
        assertEquals("no reading: the sampler's", 3 * MS, threads.get("pool|io")[4]);
        Map<String, Long> byThread = new HashMap<>();
        DecodedProfile after = new DecodedProfile(DiffProfiles.of(side, side));
        for (DecodedProfile.Sample sample : after.samples) {
            byThread.merge(sample.labels.get("thread"), sample.values[1], Long::sum);
        }
        assertEquals(Long.valueOf(2000 * MS), byThread.get("main"));
        assertEquals(Long.valueOf(1400 * MS), byThread.get("worker"));
        assertEquals(Long.valueOf(600 * MS), byThread.get("restarted"));
    }

    /**
     * A thread's time is spread over its samples in its tree and its earlier
     * trees, one sample weighing as much as another wherever it is; without
     * its earlier trees (an older folder) its tree holds only its share.
     */
    @Test
    public void aThreadsEarlierTreesTakeTheirShareOfItsTime() {
        // 8 samples: 3 in the tree, 2 more under run and 3 under <clinit> in the trees it held before.
        String bills = "Method|0|main|app.M.run(()V)|5|3|10|6|\n"
                + "Method|1|main|app.P.parse(()V)|5|5|10|10|\n"
                + "Method|2|main|app.M.<clinit>(()V)|3|0|6|0|\n";
        String cpu = new CpuText().add("main", PARSE, 2).add("main", "app.M.run", 1).text()
                .replace("Thread|main|100\n", "Thread|main|100\n" + bills);
        String earlier = new CpuText().add("main", "app.M.run", 2).add("main", "app.M.<clinit>;app.P.parse", 3).text();
        SamplingReport report = EarlierTrees.parse(cpu, earlier);
        OwnCpuTime.charge(report, readings("main", 800 * MS));
        Map<String, Long> byRoot = new HashMap<>();
        for (CallNode root : report.threads.get(0).roots) byRoot.put(root.name, root.time);
        Map<String, Long> expected = new HashMap<>();
        expected.put("app.M.run(()V)", 500 * MS);
        expected.put("app.M.<clinit>(()V)", 300 * MS);
        assertEquals(expected, byRoot);

        SamplingReport older = SamplingReportParser.parse(cpu);
        OwnCpuTime.charge(older, readings("main", 800 * MS));
        assertEquals("without them, the tree's 3 of 8 samples", 300 * MS, older.threads.get(0).roots.get(0).time);
    }

    @Test
    public void aWindowIsChargedWhatItsThreadsUsedInIt() {
        SamplingReport earlier = SamplingReportParser.parse(new CpuText().add("main", PARSE, 2)
                .add("pool", "app.W.work", 1).add("fresh", "app.F.go", 5).text());
        SamplingReport later = SamplingReportParser.parse(new CpuText().add("main", PARSE, 5).add("main", DRAW, 1)
                .add("pool", "app.W.work", 3).add("fresh", "app.F.go", 7).add("born", "app.B.go", 2).text());
        CpuBaseline before = CpuBaseline.of(earlier, readings("main", 20 * MS, "pool", 9 * MS, "fresh", 500 * MS));
        CpuBaseline after = CpuBaseline.of(later,
                readings("main", 80 * MS, "pool", -1, "fresh", 70 * MS, "born", 10 * MS));
        Map<String, Long> charged = windowTimes(CpuWindow.chargedBetween(before, after, later.allMethods));
        Map<String, Long> expected = new HashMap<>();
        expected.put("main", 60 * MS);
        expected.put("pool", 2 * 2 * MS); // no reading now: the sampler's 2 ms for each of its 2 new samples
        expected.put("fresh", 70 * MS); // used less than before: its time started over with a fresh profile
        expected.put("born", 10 * MS);
        assertEquals(expected, charged);

        // From a snapshot without threads-cpu.txt no window's time is known: the sampler's stand.
        Map<String, Long> unknown = windowTimes(CpuWindow.chargedBetween(CpuBaseline.of(earlier), after,
                later.allMethods));
        assertEquals(Long.valueOf(4 * 2 * MS), unknown.get("main"));
        assertEquals("from the start of the profile, its whole time", Long.valueOf(10 * MS), unknown.get("born"));
    }

    private static Map<String, Long> windowTimes(SamplingReport window) {
        Map<String, Long> times = new HashMap<>();
        for (SampledThread thread : window.threads) {
            long time = 0;
            for (CallNode root : thread.roots) time += root.time;
            times.put(thread.name, time);
        }
        return times;
    }

    @Test
    public void aWindowsCallsKeepItsChargedTimesAndOlderOnesAreTheSamplers() throws IOException {
        SamplingReport window = sevenSamples();
        OwnCpuTime.charge(window, readings("main", 700 * MS, "idle", -1));
        File calls = temporary.newFile("calls.txt");
        WindowCalls.write(calls, window);
        SamplingReport read = SamplingReportParser.parse(
                new String(Files.readAllBytes(calls.toPath()), StandardCharsets.UTF_8));
        assertEquals(700 * MS, read.threads.get(0).cpuNanos);
        assertEquals(700 * MS, read.threads.get(0).roots.get(0).time);
        assertEquals(-1, read.threads.get(1).cpuNanos);
        assertEquals(6 * MS, read.threads.get(1).roots.get(0).time);
        assertEquals(window.merged().time, read.merged().time);

        // A calls.txt of an older writer: the sampler's milliseconds.
        SamplingReport older = SamplingReportParser.parse(new CpuText().add("main", PARSE, 2).text());
        assertEquals(4 * MS, older.threads.get(0).roots.get(0).time);
        assertNull(ThreadCpuTimes.read(temporary.getRoot()));
    }
}
