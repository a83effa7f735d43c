package qelt.trace.report;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

/**
 * Trees far deeper than the agent writes, each level with a sample and an
 * object of its own: read whole, every export would grow with the square of
 * the depth (cpu.collapsed repeats the path on each line). Rendered, they
 * keep DepthCut.MAX_DEPTH levels, the deepest holding what was below it, so
 * the outputs are bounded whatever the depth, the totals are as read, and
 * one line says what was cut.
 */
public class DepthCutTest {
    private static final int[] DEPTHS = {10_000, 200_000};
    /** Names repeat every NAMES levels, so that a frame is at most "d.f999". */
    private static final int NAMES = 1000;
    private static final int LONGEST_FRAME = "d.f999".length();
    private static final int MAX = DepthCut.MAX_DEPTH;

    @Rule public final TemporaryFolder temporary = new TemporaryFolder();

    private static String method(int level) {
        return "d.f" + (level % NAMES) + "(()V)";
    }

    /** One thread's chain: level l holds depth - l samples, one of them its own, at 1 ms each. */
    private static String samplingReport(int depth) {
        StringBuilder text = new StringBuilder();
        for (int name = 0; name < NAMES; name++) {
            long own = depth / NAMES + (name < depth % NAMES ? 1 : 0);
            text.append("AllMethods|").append(name).append("|all|").append(method(name)).append('|').append(own)
                    .append('|').append(own).append('|').append(own).append('|').append(own).append("|\n");
        }
        text.append("Thread|t|1\n");
        for (int level = 0; level < depth; level++) {
            long samples = depth - level;
            text.append("CallTree|").append(level).append("|t|").append(method(level)).append('|').append(samples)
                    .append('|').append(samples).append("|1\nbegin children\n");
        }
        for (int level = 0; level < depth; level++) text.append("end children\n");
        return text.toString();
    }

    /** The type's sites, the same chain below the root: one object of 8 bytes made at each level. */
    private static String siteTree(int depth, boolean ages) {
        StringBuilder text = new StringBuilder(ages ? "ages 0 60000\n" : "");
        for (int level = 0; level < depth; level++) {
            long objects = depth - Math.max(1, level);
            String counts = " " + objects + " " + 8 * objects + (level == 0 ? " 0 0" : " 1 8");
            text.append(level == 0 ? "???" : method(level)).append(counts).append(ages ? counts : "").append("\n+\n");
        }
        for (int level = 0; level < depth; level++) text.append("-\n");
        return text.toString();
    }

    private File folder(int depth) throws IOException {
        File folder = temporary.newFolder();
        write(new File(folder, SavedReports.CPU_FILE), samplingReport(depth));
        write(new File(folder, SavedReports.HEAP_FILE), "app.Cell " + (depth - 1) + " " + 8L * (depth - 1) + "\n");
        File sites = new File(folder, SiteFiles.FOLDER);
        File ages = new File(folder, SiteAgeFiles.FOLDER);
        assertTrue(sites.mkdir() && ages.mkdir());
        write(new File(sites, SiteFiles.fileName("app.Cell")), siteTree(depth, false));
        write(new File(ages, SiteFiles.fileName("app.Cell")), siteTree(depth, true));
        return folder;
    }

    private static void write(File file, String text) throws IOException {
        Files.write(file.toPath(), text.getBytes(StandardCharsets.UTF_8));
    }

    private static byte[] read(File folder, String name) throws IOException {
        return Files.readAllBytes(new File(folder, name).toPath());
    }

    /** Renders the folder; what it said on standard error. */
    private static String render(File folder) throws IOException {
        ByteArrayOutputStream said = new ByteArrayOutputStream();
        PrintStream standardError = System.err;
        System.setErr(new PrintStream(said, true, "UTF-8"));
        try {
            ReportRenderer.render(folder);
        } finally {
            System.setErr(standardError);
        }
        return new String(said.toByteArray(), StandardCharsets.UTF_8);
    }

    @Test(timeout = 240_000)
    public void deepTreesRenderBoundedWithEveryTotalAndOneLineOnTheCut() throws IOException {
        for (int depth : DEPTHS) {
            File folder = folder(depth);
            String said = render(folder);
            String at = depth + " levels: ";
            assertEquals(at + said, 1, TreeWalkTest.occurrences(said, "\n"));
            assertTrue(at + said, said.startsWith("Quarnel: trees deeper than 2,048 levels were cut: "));
            assertTrue(at + said, said.contains(String.format(java.util.Locale.ROOT, "%,d call-tree nodes", depth - MAX)));
            assertTrue(at + said, said.contains(String.format(java.util.Locale.ROOT, "%,d allocation-site nodes", depth - MAX)));

            // A line per level kept, the deepest with the samples of all the levels below it.
            String collapsed = new String(read(folder, CollapsedStacks.FILE), StandardCharsets.UTF_8);
            String[] lines = collapsed.split("\n");
            assertEquals(at, MAX, lines.length);
            long total = 0;
            for (String line : lines) total += Long.parseLong(line.substring(line.lastIndexOf(' ') + 1));
            assertEquals(at + "every sample is in cpu.collapsed", depth, total);
            String deepest = lines[MAX - 1];
            assertEquals(at, MAX, deepest.substring(0, deepest.lastIndexOf(' ')).split(";").length);
            assertTrue(at, deepest.endsWith(" " + (depth - MAX + 1)));
            long lineBound = (long) MAX * (LONGEST_FRAME + 1) + 12;
            assertTrue(at + collapsed.length() + " bytes", collapsed.length() <= MAX * lineBound);

            DecodedProfile cpu = new DecodedProfile(read(folder, CpuProfile.FILE));
            assertEquals(at + "every sample is in cpu.pb.gz", depth, cpu.total(0));
            assertEquals(at, MAX, cpu.samples.size());
            assertEquals(at, MAX, longestStack(cpu));

            DecodedProfile heap = new DecodedProfile(read(folder, HeapProfile.FILE));
            assertEquals(at + "every object is in heap.pb.gz", depth - 1, heap.total(0));
            assertEquals(at, 8L * (depth - 1), heap.total(1));
            // The type above the levels of the site tree below its root.
            assertEquals(at, MAX, longestStack(heap));

            SavedReports reports = SavedReports.load(folder);
            assertEquals(at, depth, reports.sampling.treeSamples());
            assertEquals(at, depth, reports.sampling.countedSamples());
            CallNode kept = reports.sampling.threads.get(0).roots.get(0);
            long ownTime = 0;
            for (TreeWalk<CallNode> walk = new TreeWalk<>(kept, node -> node.children); walk.next(); ) {
                if (!walk.leaving()) ownTime += walk.node().ownTime;
            }
            assertEquals(at + "own times are kept", depth * 1_000_000L, ownTime);
            SiteAgesParser.Parsed aged = reports.siteAges.get("app.Cell");
            long[] agedOwn = new long[2];
            for (TreeWalk<SiteAgeNode> walk = new TreeWalk<>(aged.root, node -> node.children); walk.next(); ) {
                if (walk.leaving()) continue;
                for (int age = 0; age < 2; age++) agedOwn[age] += walk.node().ownBytes(age);
            }
            assertEquals(at + "the aged bytes are kept", 8L * (depth - 1), agedOwn[0]);
            assertEquals(at, 8L * (depth - 1), agedOwn[1]);

            String page = new String(read(folder, ReportPage.FILE), StandardCharsets.UTF_8);
            assertEquals(at, 1, TreeWalkTest.occurrences(page, "levels were cut"));
            assertTrue(at + page.length() + " bytes of page", page.length() < 4 << 20);
        }
    }

    @Test
    public void aTreeNoDeeperThanTheLimitIsReadWholeAndSaysNothing() throws IOException {
        File folder = folder(MAX);
        assertEquals("", render(folder));
        SavedReports reports = SavedReports.load(folder);
        assertEquals(null, reports.depthCut());
        String[] lines = new String(read(folder, CollapsedStacks.FILE), StandardCharsets.UTF_8).split("\n");
        assertEquals(MAX, lines.length);
        assertTrue(lines[MAX - 1].endsWith(" 1"));
    }

    private static int longestStack(DecodedProfile profile) {
        int longest = 0;
        for (DecodedProfile.Sample sample : profile.samples) longest = Math.max(longest, sample.stack.size());
        return longest;
    }
}
