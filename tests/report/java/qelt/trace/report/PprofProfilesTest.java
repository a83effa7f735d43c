package qelt.trace.report;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotNull;

import java.io.IOException;
import java.text.SimpleDateFormat;
import java.util.Arrays;
import java.util.Date;
import java.util.Properties;
import org.junit.Test;

/** The pprof exports of the small fixture, read back field by field. */
public class PprofProfilesTest {
    // Functions are named by class and method; no two methods of the fixture share those.
    private static final String RUN = "app.Main.run";
    private static final String PARSE = "app.Parser.parse";
    private static final String DRAW = "app.Render.draw";

    @Test
    public void theCpuProfileHoldsEveryStackWithItsThread() throws IOException {
        SavedReports reports = Fixtures.load("small");
        DecodedProfile cpu = new DecodedProfile(CpuProfile.of(reports.sampling, reports.run));
        assertEquals("", cpu.strings.get(0));
        assertEquals(Arrays.asList("samples/count", "cpu/nanoseconds"), cpu.sampleTypes);
        assertEquals("samples", cpu.defaultSampleType);
        assertEquals(reports.sampling.treeSamples(), cpu.total(0));
        DecodedProfile.Sample nested = cpu.withStack(DRAW, PARSE, RUN);
        assertNotNull("a stack three deep, leaf first", nested);
        assertArrayEquals("the fixture's 2 ms, as no threads-cpu.txt gives the thread's own",
                new long[] {1, 2_000_000}, nested.values);
        assertEquals("main", nested.labels.get("thread"));
        assertEquals("the full name stays the system name", "app.Parser.parse((Ljava/lang/String;)I)",
                cpu.systemNames.get(PARSE));
        DecodedProfile.Sample odd = cpu.withStack("app.Odd|name.get", PARSE, RUN);
        assertEquals("pool|worker-1", odd.labels.get("thread"));
        // The same stack in two threads stays two samples, one per thread.
        assertEquals(2, countStacks(cpu, PARSE, RUN));
    }

    @Test
    public void locationsShowTheHottestLineAndFunctionsTheLowest() throws IOException {
        SavedReports reports = Fixtures.load("small");
        DecodedProfile cpu = new DecodedProfile(CpuProfile.of(reports.sampling, reports.run));
        Object[][] cases = {
            {PARSE, 31L, 31L},
            {DRAW, 12L, 12L},
            {"app.Odd|name.get", 0L, 0L}, // sampled only in native code, line -3
            {RUN, 7L, 7L},
        };
        for (Object[] c : cases) {
            long[] lines = cpu.lines((String) c[0]);
            assertEquals(c[0] + " line", c[1], lines[0]);
            assertEquals(c[0] + " start line", c[2], lines[1]);
        }
    }

    @Test
    public void theHeapProfileNamesTheTypeBelowItsSites() throws IOException {
        SavedReports reports = Fixtures.load("small");
        DecodedProfile heap = new DecodedProfile(HeapProfile.of(reports));
        assertEquals(Arrays.asList("inuse_objects/count", "inuse_space/bytes"), heap.sampleTypes);
        assertEquals("inuse_space", heap.defaultSampleType);
        DecodedProfile.Sample store = heap.withStack("app.Record", "app.Store.add", RUN);
        assertArrayEquals(new long[] {1000, 24000}, store.values);
        assertEquals("app.Record", store.labels.get("type"));
        assertArrayEquals(new long[] {150, 3600}, heap.withStack("app.Record", PARSE, RUN).values);
        DecodedProfile.Sample constructor = heap.withStack("app.Record", "app.Record.<init>", PARSE, RUN);
        assertArrayEquals(new long[] {50, 1200}, constructor.values);
        // Types without a recorded stack keep the histogram's counts.
        assertArrayEquals(new long[] {100, 1600}, heap.withStack("app.Untraced").values);
        assertArrayEquals(new long[] {3, 2048}, heap.withStack("odd type name[]").values);
        // heap.txt holds this name in the JVM's modified UTF-8; the profile in UTF-8, as pprof reads it.
        assertArrayEquals(new long[] {64, 1536}, heap.withStack("app.Rp\u00dcn\u00ef\uD835\uDD38").values);
        assertEquals(1200 + 40 + 100 + 3 + 64, heap.total(0));
    }

    @Test
    public void profilesOfAnEmptyFolderAreValidAndEmpty() throws IOException {
        SavedReports reports = Fixtures.load("empty");
        DecodedProfile cpu = new DecodedProfile(CpuProfile.of(reports.sampling, reports.run));
        DecodedProfile heap = new DecodedProfile(HeapProfile.of(reports));
        assertEquals(0, cpu.samples.size());
        assertEquals(0, heap.samples.size());
        assertEquals(2, cpu.sampleTypes.size());
    }

    @Test
    public void everySampleCarriesTheRunsLabelsAndEachProfileTheRunsSpan() throws IOException {
        SavedReports reports = Fixtures.load("small");
        DecodedProfile cpu = new DecodedProfile(CpuProfile.of(reports.sampling, reports.run));
        DecodedProfile heap = new DecodedProfile(HeapProfile.of(reports));
        for (DecodedProfile profile : new DecodedProfile[] {cpu, heap}) {
            assertEquals(1766376000000L * 1_000_000L, profile.timeNanos);
            assertEquals(4250L * 1_000_000L, profile.durationNanos);
            for (DecodedProfile.Sample sample : profile.samples) {
                assertEquals(sample.stack.toString(), "checkout", sample.labels.get("service"));
                assertEquals(sample.stack.toString(), "build-box", sample.labels.get("host"));
                assertEquals(sample.stack.toString(), "4242", sample.labels.get("pid"));
            }
        }
        assertEquals("cpu/nanoseconds", cpu.periodType);
        assertEquals(1_000_000, cpu.period);
        assertEquals("each sample keeps its own label beside the run's", "main",
                cpu.withStack(DRAW, PARSE, RUN).labels.get("thread"));
    }

    @Test
    public void theServiceIsTheOneConfiguredElseTheProgramElseJava() {
        String[][] cases = {
            // service, program, label
            {"checkout", "app.Main", "checkout"},
            {null, "app.Main", "app.Main"},
            {"", "app.Main", "app.Main"},
            {null, null, "java"},
        };
        for (String[] c : cases) {
            Properties run = new Properties();
            if (c[0] != null) run.setProperty(RunInfo.SERVICE, c[0]);
            if (c[1] != null) run.setProperty(RunInfo.PROGRAM, c[1]);
            String[] labels = ProfileHeader.labels(new RunInfo(run));
            assertEquals(Arrays.toString(c), Arrays.asList("service", c[2]), Arrays.asList(labels));
        }
    }

    @Test
    public void afterAnAttachTheHeapProfileSaysSinceWhenObjectsAreCounted() throws IOException {
        SavedReports reports = Fixtures.load("small");
        SimpleDateFormat local = new SimpleDateFormat("yyyy-MM-dd HH:mm:ss");
        String since = "live objects allocated since " + local.format(new Date(1766376000000L));
        assertEquals(Arrays.asList(since), new DecodedProfile(HeapProfile.of(reports)).comments);
        assertEquals("a run that covers its whole heap says nothing of it", Arrays.asList(),
                new DecodedProfile(HeapProfile.of(Fixtures.load("empty"))).comments);
    }

    private static int countStacks(DecodedProfile profile, String... leafFirst) {
        int count = 0;
        for (DecodedProfile.Sample sample : profile.samples) {
            if (sample.stack.equals(Arrays.asList(leafFirst))) count++;
        }
        return count;
    }
}
