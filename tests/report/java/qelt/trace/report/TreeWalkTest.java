package qelt.trace.report;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

/**
 * The walk that every tree of the renderer goes by: its order, and trees
 * deeper than a thread's stack could walk by recursion: one made in memory,
 * walked whole, and one read from a folder, rendered down to the levels the
 * renderer keeps (DepthCut): main > down > ... > down, DEPTH downs, with
 * log called at level BRANCH; the type's allocation sites follow the same
 * calls.
 */
public class TreeWalkTest {
    private static final int DEPTH = 100_000;
    private static final int BRANCH = 10;
    private static final String MAIN = "app.Deep.main(()V)";
    private static final String DOWN = "app.Deep.down((I)V)";
    private static final String LOG = "app.Deep.log((I)V)";
    private static final String TYPE = "app.Cell";
    /** The downs kept below main, or below the site tree's root. */
    private static final int KEPT_DOWNS = DepthCut.MAX_DEPTH - 1;

    @Rule public final TemporaryFolder temporary = new TemporaryFolder();

    /** The thread's tree: 3 samples, 2 of them ending in the innermost down and 1 in log. */
    private static String samplingReport() {
        StringBuilder text = new StringBuilder("Thread|deep|300\n");
        text.append("Method|0|deep|").append(DOWN).append("|3|2|30|20|7:2\n");
        text.append("Method|1|deep|").append(LOG).append("|1|1|10|10|9:1\n");
        text.append("CallTree|0|deep|").append(MAIN).append("|3|30|0\nbegin children\n");
        for (int level = 1; level <= DEPTH; level++) {
            int samples = level <= BRANCH ? 3 : 2;
            text.append("CallTree|").append(level).append("|deep|").append(DOWN).append('|').append(samples);
            text.append('|').append(10 * samples).append('|').append(level == DEPTH ? 20 : 0);
            text.append("\nbegin children\n");
        }
        for (int level = DEPTH; level > BRANCH; level--) text.append("end children\n");
        text.append("CallTree|").append(BRANCH + 1).append("|deep|").append(LOG).append("|1|10|10\n");
        text.append("begin children\nend children\n");
        for (int level = BRANCH; level >= 0; level--) text.append("end children\n");
        return text.toString();
    }

    /** The type's sites: 1,500 objects made in the innermost down, 500 in log. */
    private static String siteTree() {
        StringBuilder text = new StringBuilder("??? 2000 48000 0 0\n+\n");
        for (int level = 1; level <= DEPTH; level++) {
            int objects = level <= BRANCH ? 2000 : 1500;
            text.append(DOWN).append(' ').append(objects).append(' ').append(24 * objects);
            text.append(level == DEPTH ? " 1500 36000" : " 0 0").append("\n+\n");
        }
        for (int level = DEPTH; level > BRANCH; level--) text.append("-\n");
        text.append(LOG).append(" 500 12000 500 12000\n+\n-\n");
        for (int level = BRANCH; level >= 0; level--) text.append("-\n");
        return text.toString();
    }

    private File rendered() throws IOException {
        File folder = temporary.newFolder();
        write(new File(folder, SavedReports.CPU_FILE), samplingReport());
        write(new File(folder, SavedReports.HEAP_FILE), TYPE + " 2000 48000\n");
        File sites = new File(folder, SiteFiles.FOLDER);
        assertTrue(sites.mkdir());
        write(new File(sites, SiteFiles.fileName(TYPE)), siteTree());
        ReportRenderer.render(folder);
        return folder;
    }

    private static void write(File file, String text) throws IOException {
        Files.write(file.toPath(), text.getBytes(StandardCharsets.UTF_8));
    }

    private static String repeated(String frame, int times) {
        return String.join(";", Collections.nCopies(times, frame));
    }

    @Test(timeout = 120_000)
    public void theExportsHoldTheLevelsKeptAndEverySample() throws IOException {
        File folder = rendered();
        String collapsed = new String(Files.readAllBytes(new File(folder, CollapsedStacks.FILE).toPath()),
                StandardCharsets.UTF_8);
        String down = "app.Deep.down";
        assertEquals("app.Deep.main;" + repeated(down, KEPT_DOWNS) + " 2\n"
                + "app.Deep.main;" + repeated(down, BRANCH) + ";app.Deep.log 1\n", collapsed);

        DecodedProfile cpu = new DecodedProfile(Files.readAllBytes(new File(folder, CpuProfile.FILE).toPath()));
        assertEquals(3, cpu.total(0));
        List<String> innermost = new ArrayList<>(Collections.nCopies(KEPT_DOWNS, down));
        innermost.add("app.Deep.main");
        assertNotNull("the innermost samples end at the deepest level kept",
                cpu.withStack(innermost.toArray(new String[0])));

        DecodedProfile heap = new DecodedProfile(Files.readAllBytes(new File(folder, HeapProfile.FILE).toPath()));
        assertEquals(2000, heap.total(0));
        List<String> allocated = new ArrayList<>(Arrays.asList(TYPE));
        allocated.addAll(Collections.nCopies(KEPT_DOWNS, down));
        DecodedProfile.Sample deepest = heap.withStack(allocated.toArray(new String[0]));
        assertNotNull("the innermost site is the deepest level kept, under the type", deepest);
        assertEquals(1500, deepest.values[0]);
    }

    @Test(timeout = 120_000)
    public void aTreeMadeDeeperThanAnyReadIsWalkedWhole() throws IOException {
        CallNode main = new CallNode(MAIN, 3, 30, 0);
        CallNode node = main;
        for (int level = 1; level <= DEPTH; level++) {
            CallNode down = new CallNode(DOWN, 3, 30, level == DEPTH ? 30 : 0);
            node.children.add(down);
            node = down;
        }
        SamplingReport report = new SamplingReport();
        SampledThread thread = new SampledThread("deep", 300);
        thread.roots.add(main);
        report.threads.add(thread);
        assertEquals("app.Deep.main;" + repeated("app.Deep.down", DEPTH) + " 3\n", CollapsedStacks.of(report));
        StringBuilder flame = new StringBuilder();
        FlameData.write(new JsonWriter(flame), report, new NameTable());
        // Each view: its root, main and every down, less those its budget keeps.
        assertTrue("the merged view counts the nodes it leaves out", flame.toString().contains(
                "\"label\":\"" + FlameData.ALL_THREADS + "\",\"samples\":3,\"leftOut\":"
                        + (DEPTH + 2 - FlameData.MERGED_NODES) + ","));
        assertTrue("the thread's view counts the nodes it leaves out", flame.toString().contains(
                "\"label\":\"deep\",\"samples\":3,\"leftOut\":" + (DEPTH + 2 - FlameData.NODES_PER_THREAD) + ","));
    }

    @Test(timeout = 120_000)
    public void thePageCountsEachSampleOnceAndSaysWhatItCut() throws IOException {
        File folder = rendered();
        SavedReports reports = SavedReports.load(folder);
        Map<String, SampledMethods.Totals> methods = SampledMethods.of(reports.sampling.threads);
        Map<String, String> got = new HashMap<>();
        for (SampledMethods.Totals method : methods.values()) {
            got.put(method.name, method.samples + "/" + method.selfSamples + "/" + method.time + "/"
                    + method.selfTime);
        }
        Map<String, String> expected = new HashMap<>();
        // The trees' milliseconds, as nanoseconds.
        expected.put(MAIN, "3/0/30000000/0");
        expected.put(DOWN, "3/2/30000000/20000000");
        expected.put(LOG, "1/1/10000000/10000000");
        assertEquals(expected, got);

        String page = new String(Files.readAllBytes(new File(folder, ReportPage.FILE).toPath()),
                StandardCharsets.UTF_8);
        // The view of all threads: its root, main, the downs kept and log, all of them drawn.
        assertTrue("the merged view draws every level kept",
                page.contains("\"label\":\"" + FlameData.ALL_THREADS + "\",\"samples\":3,\"leftOut\":0,"));
        // The type's tree: its root, the downs kept and log, within a tree's share.
        assertTrue("the site tree draws every level kept", page.contains(
                "\"type\":\"" + TYPE + "\",\"leftOut\":0,"));
        assertEquals("the page says what was cut, once", 1, occurrences(page, "levels were cut"));
    }

    @Test
    public void aWalkEntersEachNodeBeforeItsChildrenAndLeavesItAfter() {
        CallNode b = node("b", node("d"));
        CallNode root = node("a", b, node("c"));
        List<String> steps = new ArrayList<>();
        for (TreeWalk<CallNode> walk = new TreeWalk<>(root, node -> node.children); walk.next(); ) {
            steps.add((walk.leaving() ? "-" : "+") + walk.node().name);
        }
        assertEquals(Arrays.asList("+a", "+b", "+d", "-d", "-b", "+c", "-c", "-a"), steps);
        TreeWalk<CallNode> alone = new TreeWalk<>(node("x"), node -> node.children);
        assertTrue(alone.next() && !alone.leaving());
        assertTrue(alone.next() && alone.leaving());
        assertTrue("the walk ends at the root's leaving, and stays ended", !alone.next() && !alone.next());
    }

    static int occurrences(String text, String part) {
        int count = 0;
        for (int at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + 1)) count++;
        return count;
    }

    private static CallNode node(String name, CallNode... children) {
        CallNode node = new CallNode(name, 0, 0, 0);
        node.children.addAll(Arrays.asList(children));
        return node;
    }
}
