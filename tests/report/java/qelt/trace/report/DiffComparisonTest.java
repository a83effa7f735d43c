package qelt.trace.report;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.io.IOException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import org.junit.Test;

/**
 * The comparison of the fixtures diff-before and diff-after: one program,
 * 100 samples before and 200 after, where parse grows, draw shrinks, scan
 * is gone, load is new, run keeps its self share with twice the samples,
 * the thread worker-old ended and worker-new was born; on the heap a type
 * and a site of each run alone.
 */
public class DiffComparisonTest {
    private static DiffSide side(String name) throws IOException {
        return DiffSide.load(Fixtures.folder(name));
    }

    @Test
    public void methodsCompareTheirSharesOfEachRunsSamplesTheChangesBeyondChanceFirst() throws IOException {
        List<DiffMethods.Row> rows = DiffMethods.rows(side("diff-before").cpu, side("diff-after").cpu);
        // name, self before, self after, samples before, samples after, self change in points
        Object[][] expected = {
            {"app.Parser.parse(()V)", 20L, 100L, 20L, 100L, 30.0},
            {"app.Render.draw(()V)", 40L, 30L, 40L, 30L, -25.0},
            {"app.Cache.load(()V)", 0L, 20L, 0L, 20L, 10.0},
            {"app.Legacy.scan(()V)", 10L, 0L, 10L, 0L, -10.0},
            {"app.Worker.step(()V)", 20L, 30L, 20L, 30L, -5.0},
            // The same self change and total changes of 5 points either way: loop's is the larger by rounding.
            {"app.Worker.loop(()V)", 0L, 0L, 20L, 30L, 0.0},
            {"app.Main.run(()V)", 10L, 20L, 80L, 170L, 0.0},
        };
        List<Object[]> actual = new ArrayList<>();
        for (DiffMethods.Row row : rows) {
            actual.add(new Object[] {row.name, row.before[1], row.after[1], row.before[0], row.after[0],
                100 * row.selfChange(100, 200)});
        }
        assertEquals(expected.length, actual.size());
        for (int i = 0; i < expected.length; i++) {
            Object[] a = actual.get(i);
            assertArrayEquals(Arrays.deepToString(actual.toArray()), Arrays.copyOf(expected[i], 5), Arrays.copyOf(a, 5));
            assertEquals(row(a), (Double) expected[i][5], (Double) a[5], 1e-9);
        }
    }

    private static String row(Object[] row) {
        return Arrays.toString(row);
    }

    @Test
    public void threadsOfOneRunAloneEndedOrWereBorn() throws IOException {
        Map<String, long[]> threads = DiffMethods.threads(side("diff-before").cpu, side("diff-after").cpu);
        assertEquals(Arrays.asList("main", "worker-new", "worker-old"), new ArrayList<>(threads.keySet()));
        assertArrayEquals(new long[] {80, 170, 1, 1}, Arrays.copyOf(threads.get("main"), 4));
        assertArrayEquals("born: only in after", new long[] {0, 30, 0, 1}, Arrays.copyOf(threads.get("worker-new"), 4));
        assertArrayEquals("ended: only in before", new long[] {20, 0, 1, 0},
                Arrays.copyOf(threads.get("worker-old"), 4));
    }

    @Test
    public void heapTypesAndSitesOfOneRunAloneHaveZerosInTheOther() throws IOException {
        DiffSide before = side("diff-before");
        DiffSide after = side("diff-after");
        List<String> types = new ArrayList<>();
        for (DiffHeap.Row row : DiffHeap.types(before.reports.heap, after.reports.heap)) {
            types.add(row.type + " " + Arrays.toString(row.counts));
        }
        assertEquals(Arrays.asList("app.Record [1000, 24000, 3000, 72000]", "app.Cached [0, 0, 200, 9600]",
                "app.Legacy [100, 4800, 0, 0]", "java.lang.Object[] [40, 5120, 40, 5120]"), types);
        List<String> sites = new ArrayList<>();
        for (DiffHeap.Row row : DiffHeap.sites(before.reports.sites, after.reports.sites)) {
            sites.add(row.type + " in " + row.site + " " + Arrays.toString(row.counts));
        }
        assertEquals(Arrays.asList("app.Record in app.Store.add((Lapp/Record;)V) [1000, 24000, 2000, 48000]",
                "app.Record in app.Cache.load(()V) [0, 0, 1000, 24000]"), sites);
    }

    /** A lambda's class is named with its address and a number, both of which differ from run to run. */
    @Test
    public void aLambdaIsOneFrameAndOneMethodInBothRunsWhateverItsNumberAndAddress() {
        SamplingReport before = SamplingReportParser.parse(new CpuText()
                .add("main", "app.Main.run;app.Main$$Lambda$3.0x00007f5f10001800.run;app.Work.units", 4).text());
        SamplingReport after = SamplingReportParser.parse(new CpuText()
                .add("main", "app.Main.run;app.Main$$Lambda$5.0x00007f1b2c003a00.run;app.Work.units", 6)
                .add("main", "app.Main.run;app.Main.other", 2).text());
        DiffNode run = DiffNode.of("all", before.merged(), after.merged()).children.get(0);
        List<String> drawn = new ArrayList<>();
        for (DiffNode node : run.drawn()) drawn.add(node.name + " " + node.beforeSamples + "/" + node.samples);
        assertEquals(Arrays.asList("app.Main$$Lambda$5.0x00007f1b2c003a00.run(()V) 4/6", "app.Main.other(()V) 0/2"),
                drawn);
        assertTrue(DiffFlameData.gone(DiffNode.of("all", before.merged(), after.merged())).isEmpty());
        List<String> methods = new ArrayList<>();
        for (DiffMethods.Row row : DiffMethods.rows(before, after)) {
            methods.add(row.name + " " + row.before[0] + "/" + row.after[0]);
        }
        assertTrue(methods.toString(), methods.contains("app.Main$$Lambda$5.0x00007f1b2c003a00.run(()V) 4/6"));
        assertEquals(methods.toString(), 4, methods.size());
    }

    @Test
    public void theFlameTreeIsTheAfterRunsWithTheBeforeRunsSamplesAndItsGonePaths() throws IOException {
        DiffNode root = DiffNode.of("all", side("diff-before").cpu.merged(), side("diff-after").cpu.merged());
        assertEquals(Arrays.asList(100L, 200L), Arrays.asList(root.beforeSamples, root.samples));
        DiffNode run = root.children.get(0);
        List<String> drawn = new ArrayList<>();
        for (DiffNode node : run.drawn()) drawn.add(node.name + " " + node.beforeSamples + "/" + node.samples);
        assertEquals("after's order, gone paths not drawn",
                Arrays.asList("app.Parser.parse(()V) 20/100", "app.Render.draw(()V) 40/30", "app.Cache.load(()V) 0/20"),
                drawn);
        List<DiffNode[]> gone = DiffFlameData.gone(root);
        assertEquals(1, gone.size());
        assertEquals(Arrays.asList("app.Main.run(()V)", "app.Legacy.scan(()V)", 10L),
                Arrays.asList(gone.get(0)[0].name, gone.get(0)[1].name, gone.get(0)[1].beforeSamples));
        assertTrue("the same run's kind: no note", DiffNotes.of(side("diff-before"), side("diff-after")).isEmpty());
    }
}
