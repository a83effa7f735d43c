package qelt.trace.report;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

/**
 * Chance against change: the test of two shares, its correction for many
 * tests, and the comparison of runs drawn at random from one program (no
 * change beyond chance) and from a program with one method twice as slow.
 */
public class DiffChanceTest {
    @Rule public final TemporaryFolder temporary = new TemporaryFolder();

    @Test
    public void theTestOfTwoSharesGivesTheChanceOfSamplingAlone() {
        // x1, n1, x2, n2, z, two-sided p (by an independent erfc)
        double[][] cases = {
            {50, 100, 100, 200, 0, 1},
            {20, 100, 100, 200, 5, 5.73303e-07},
            {100, 200, 20, 100, -5, 5.73303e-07},
            {773, 7727, 1182, 11824, -0.0165559, 0.986791},
            {773, 7727, 2364, 11824, 18.6057, 2.89132e-77},
            {0, 1000, 8, 1000, 2.8341, 0.00459548},
            {100, 100, 200, 200, 0, 1}, // all samples in both: nothing to compare
            {5, 0, 5, 10, 0, 1}, // a run without samples
            {0, 100, 0, 300, 0, 1},
        };
        for (double[] c : cases) {
            long x1 = (long) c[0], n1 = (long) c[1], x2 = (long) c[2], n2 = (long) c[3];
            String name = x1 + "/" + n1 + " against " + x2 + "/" + n2;
            assertEquals(name, c[4], ChanceTest.z(x1, n1, x2, n2), 1e-4);
            assertEquals(name, c[5], ChanceTest.pValue(x1, n1, x2, n2), c[5] * 1e-5);
        }
        assertTrue("too few samples together", !ChanceTest.tested(0, 1000, 7, 1000));
        assertTrue(ChanceTest.tested(0, 1000, 8, 1000));
        assertTrue("a run without samples", !ChanceTest.tested(0, 0, 80, 1000));
    }

    @Test
    public void manyTestsAreCorrectedByTheirRanks() {
        // p-values, adjusted as Benjamini and Hochberg's rank correction gives them
        double[][][] cases = {
            {{0.01, 0.04, 0.03, 0.005}, {0.02, 0.04, 0.04, 0.02}},
            {{0.5, 0.9}, {0.9, 0.9}},
            {{0.001}, {0.001}},
            {{0.3, 0.3, 0.3}, {0.3, 0.3, 0.3}},
            {{0.6, 0.01}, {0.6, 0.02}},
            {{}, {}},
        };
        for (double[][] c : cases) assertArrayEquals(c[0].length + " tests", c[1], FalseDiscovery.adjusted(c[0]), 1e-12);
    }

    /** Self weights of one program's methods, all called from app.Main.run, some through app.Work.step. */
    private static final String[] STACKS = {
        "app.Main.run", "app.Main.run;app.Work.step", "app.Main.run;app.Work.step;app.Codec.encode",
        "app.Main.run;app.Work.step;app.Codec.decode", "app.Main.run;app.Work.step;app.Hash.digest",
        "app.Main.run;app.Io.read", "app.Main.run;app.Io.write", "app.Main.run;app.Io.read;app.Io.fill",
        "app.Main.run;app.Log.line", "app.Main.run;app.Work.step;app.Codec.encode;app.Text.utf8",
    };
    private static final double[] WEIGHTS = {3, 5, 20, 15, 10, 12, 8, 6, 1, 20};

    /** A run's folder: samples drawn at random from the weights, as sampling a steady program gives them. */
    private File run(String name, double[] weights, int samples, long seed) throws IOException {
        double total = 0;
        for (double weight : weights) total += weight;
        long[] counts = new long[weights.length];
        Random random = new Random(seed);
        for (int i = 0; i < samples; i++) {
            double at = random.nextDouble() * total;
            int stack = 0;
            while (stack < weights.length - 1 && (at -= weights[stack]) >= 0) stack++;
            counts[stack]++;
        }
        CpuText cpu = new CpuText();
        for (int i = 0; i < STACKS.length; i++) cpu.add("main", STACKS[i], counts[i]);
        File folder = temporary.newFolder(name);
        Files.write(new File(folder, "cpu.txt").toPath(), cpu.text().getBytes(StandardCharsets.UTF_8));
        Files.write(new File(folder, RunInfo.FILE).toPath(), "program=app.Main\n".getBytes(StandardCharsets.UTF_8));
        return folder;
    }

    /** The frames of the merged view whose change is beyond chance, as "name before/after". */
    private static List<String> coloured(DiffSide before, DiffSide after) {
        DiffNode root = DiffNode.of(FlameData.ALL_THREADS, before.cpu.merged(), after.cpu.merged());
        DiffFlameData.testChanges(root);
        List<String> coloured = new ArrayList<>();
        for (TreeWalk<DiffNode> walk = new TreeWalk<>(root, node -> node.children); walk.next(); ) {
            DiffNode node = walk.node();
            if (!walk.leaving() && node.chance >= 0 && node.chance < ChanceTest.SIGNIFICANCE) {
                coloured.add(node.name + " " + node.beforeSamples + "/" + node.samples);
            }
        }
        return coloured;
    }

    @Test
    public void runsOfOneProgramOfDifferentLengthsDifferOnlyByChance() throws IOException {
        for (long seed = 1; seed <= 5; seed++) {
            DiffSide before = DiffSide.load(run("same-before-" + seed, WEIGHTS, 7727, seed));
            DiffSide after = DiffSide.load(run("same-after-" + seed, WEIGHTS, 11824, 100 + seed));
            assertEquals("seed " + seed, new ArrayList<String>(), coloured(before, after));
            for (DiffMethods.Row row : DiffMethods.rows(before.cpu, after.cpu)) {
                assertTrue("seed " + seed + ": " + row.name + " tested", row.selfChance >= 0 && row.totalChance >= 0);
                assertTrue("seed " + seed + ": " + row.name, !row.selfChanged()
                        && row.totalChance >= ChanceTest.SIGNIFICANCE);
            }
        }
    }

    @Test
    public void aMethodTwiceAsSlowIsColouredAndFirst() throws IOException {
        double[] slower = WEIGHTS.clone();
        slower[4] *= 2; // app.Hash.digest
        for (long seed = 1; seed <= 3; seed++) {
            DiffSide before = DiffSide.load(run("slow-before-" + seed, WEIGHTS, 7727, seed));
            DiffSide after = DiffSide.load(run("slow-after-" + seed, slower, 11824, 100 + seed));
            List<String> coloured = coloured(before, after);
            assertTrue(seed + ": " + coloured, coloured.stream().anyMatch(f -> f.startsWith("app.Hash.digest(")));
            List<DiffMethods.Row> rows = DiffMethods.rows(before.cpu, after.cpu);
            assertEquals(seed + "", "app.Hash.digest(()V)", rows.get(0).name);
            assertTrue(rows.get(0).selfChanged() && rows.get(0).selfChance < 1e-6);
            assertTrue(rows.get(0).selfChange(before.samples(), after.samples()) > 0);
        }
    }
}
