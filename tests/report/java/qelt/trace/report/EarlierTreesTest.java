package qelt.trace.report;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

/**
 * Threads whose call trees started over, read with the trees the agent kept
 * from before (cpu-earlier.txt): every counted sample is in what the page
 * and the exports show, and nothing is counted twice.
 */
public class EarlierTreesTest {
    private static final String RUN = "app.M.run";
    private static final String PARSE = "app.M.run;app.P.parse";
    private static final String WORK = "app.W.loop;app.W.work";

    private static final long START = 1_766_376_000_000L;

    @Rule public final TemporaryFolder temporary = new TemporaryFolder();

    @Test
    public void everyCountedSampleIsInTheTreesTheExportsAndThePage() throws IOException {
        SavedReports reports = Fixtures.load("earlier-trees");
        SamplingReport sampling = reports.sampling;
        assertEquals(17, sampling.countedSamples());
        assertEquals(17, sampling.treeSamples());
        for (SampledThread thread : sampling.threads) {
            assertEquals(thread.name, thread.countedSamples(), thread.treeSamples());
        }
        // main's three outermost methods; worker-2's loop came back, and its trees are one.
        assertEquals(Arrays.asList("java.lang.Thread.exit(()V)", "app.Main.<clinit>(()V)", "app.Main.run(()V)"),
                rootNames(thread(sampling, "main")));
        assertEquals(Arrays.asList("app.Work.loop(()V)", "java.lang.Thread.exit(()V)"),
                rootNames(thread(sampling, "worker-2")));
        CallNode loop = thread(sampling, "worker-2").roots.get(0);
        // No threads-cpu.txt: the sampler's 8 ms, in nanoseconds.
        assertEquals(Arrays.asList(4L, 8_000_000L, 0L), Arrays.asList(loop.samples, loop.time, loop.ownTime));
        assertEquals(1, loop.children.size());
        assertEquals(Arrays.asList(2, 0, 2), Arrays.asList(thread(sampling, "main").earlierTrees,
                thread(sampling, "worker").earlierTrees, thread(sampling, "worker-2").earlierTrees));

        assertEquals(String.join("\n",
                "app.Work.loop;app.Work.step 9",
                "java.lang.Thread.exit;jdk.internal.misc.TerminatingThreadLocal.threadTerminated 2",
                "app.Main.<clinit>;app.Render.draw 2",
                "app.Main.run;app.Render.draw 4") + "\n", CollapsedStacks.of(sampling));
        assertEquals(17, new DecodedProfile(CpuProfile.of(sampling, reports.run)).total(0));

        // Hot methods count from the trees: each method's samples are its bill's, no more, no fewer.
        for (MethodData.Row row : MethodData.rows(sampling)) {
            String name = row.sampled.name;
            assertEquals(name, row.billed.samples, row.sampled.samples);
            assertEquals(name, row.billed.selfSamples, row.sampled.selfSamples);
            assertEquals(name, row.billed.time, row.sampled.time);
        }
        String page = PageData.of(reports, ReportRenderer.EXPORTS);
        assertTrue(page.contains("\"countedSamples\":17,\"treeSamples\":17"));
        assertTrue(page.contains("{\"name\":\"main\",\"samples\":7,\"treeSamples\":7,\"earlierTrees\":2"));
    }

    @Test
    public void aFolderWithoutEarlierTreesReadsAsBefore() throws IOException {
        SamplingReport sampling = Fixtures.load("restarted").sampling;
        assertEquals(7, sampling.countedSamples());
        assertEquals(4, sampling.treeSamples());
        assertEquals(0, sampling.threads.get(0).earlierTrees);
    }

    /** A thread line of the earlier trees goes to the same thread line of cpu.txt, names alike or not. */
    @Test
    public void earlierTreesGoToTheirThreadInOrder() {
        String cpu = new CpuText().add("pool", RUN, 1).add("main", RUN, 1).text()
                + new CpuText().add("pool", RUN, 2).text().replace("|100\n", "|200\n");
        String earlier = new CpuText().add("pool", WORK, 3).text().replace("|100\n", "|200\n")
                + new CpuText().add("gone", WORK, 4).text();
        SamplingReport report = EarlierTrees.parse(cpu, earlier);
        List<String> trees = new ArrayList<>();
        for (SampledThread thread : report.threads) {
            trees.add(thread.name + "|" + thread.lastSampleTime + " " + rootNames(thread) + " " + thread.treeSamples());
        }
        assertEquals(Arrays.asList("pool|100 [app.M.run(()V)] 1", "main|100 [app.M.run(()V)] 1",
                "pool|200 [app.M.run(()V), app.W.loop(()V)] 5",
                "gone|100 [app.W.loop(()V)] 4"), trees);
    }

    private static final class Case {
        final String name;
        final CpuText earlierCpu;
        final CpuText earlierTrees;
        final CpuText laterCpu;
        final CpuText laterTrees;
        final List<String> window;

        Case(String name, CpuText earlierCpu, CpuText earlierTrees, CpuText laterCpu, CpuText laterTrees,
                String... window) {
            this.name = name;
            this.earlierCpu = earlierCpu;
            this.earlierTrees = earlierTrees;
            this.laterCpu = laterCpu;
            this.laterTrees = laterTrees;
            this.window = Arrays.asList(window);
        }
    }

    /** A snapshot's window is what each tree gained, the earlier trees as much as the current. */
    @Test
    public void aWindowAcrossATreeThatStartedOverHoldsWhatEachTreeGained() {
        CpuText none = new CpuText();
        Case[] cases = {
            new Case("replaced after the baseline, with samples of its own before that",
                    new CpuText().add("main", PARSE, 5), none,
                    new CpuText().add("main", WORK, 2), new CpuText().add("main", PARSE, 6),
                    "app.M.run;app.P.parse 1", "app.W.loop;app.W.work 2"),
            new Case("the outermost method came back: its earlier tree and the current one are one",
                    new CpuText().add("main", WORK, 2), new CpuText().add("main", PARSE, 5),
                    new CpuText().add("main", PARSE, 1), new CpuText().add("main", PARSE, 5).add("main", WORK, 3),
                    "app.M.run;app.P.parse 1", "app.W.loop;app.W.work 1"),
        };
        for (Case c : cases) {
            SamplingReport earlier = EarlierTrees.parse(c.earlierCpu.text(), c.earlierTrees.text());
            SamplingReport later = EarlierTrees.parse(c.laterCpu.text(), c.laterTrees.text());
            SamplingReport window = CpuWindow.between(CpuBaseline.of(earlier), CpuBaseline.of(later),
                    later.allMethods);
            assertEquals(c.name, c.window, CpuWindowTest.collapsedLines(window));
        }
    }

    /** The diff of a snapshot recomputes its window from the snapshot before with its earlier trees too. */
    @Test
    public void aDiffSideReadsTheEarlierTreesOfBothSnapshots() throws IOException {
        File snapshots = temporary.newFolder("out", "snapshots");
        snapshot(snapshots, "20251222-040010", new CpuText().add("main", PARSE, 3), null, START, START + 10_000);
        File second = snapshot(snapshots, "20251222-040020", new CpuText().add("main", WORK, 2),
                new CpuText().add("main", PARSE, 4), START + 10_000, START + 20_000);
        DiffSide side = DiffSide.load(second);
        assertTrue(side.window);
        assertEquals(Arrays.asList("app.M.run;app.P.parse 1", "app.W.loop;app.W.work 2"),
                CpuWindowTest.collapsedLines(side.cpu));
    }

    private static File snapshot(File snapshots, String name, CpuText cpu, CpuText earlier, long windowStart,
            long windowEnd) throws IOException {
        File folder = new File(snapshots, name);
        assertTrue(folder.mkdirs());
        write(new File(folder, SavedReports.CPU_FILE), cpu.text());
        if (earlier != null) write(new File(folder, EarlierTrees.FILE), earlier.text());
        write(new File(folder, RunInfo.FILE), "start.millis=" + START + "\nend.millis=" + windowEnd
                + "\nwindow.start.millis=" + windowStart + "\nwindow.end.millis=" + windowEnd + "\n");
        return folder;
    }

    private static void write(File file, String text) throws IOException {
        Files.write(file.toPath(), text.getBytes(StandardCharsets.UTF_8));
    }

    private static SampledThread thread(SamplingReport report, String name) {
        for (SampledThread thread : report.threads) {
            if (thread.name.equals(name)) return thread;
        }
        throw new AssertionError("no thread " + name);
    }

    private static List<String> rootNames(SampledThread thread) {
        List<String> names = new ArrayList<>();
        for (CallNode root : thread.roots) names.add(root.name);
        return Collections.unmodifiableList(names);
    }
}
