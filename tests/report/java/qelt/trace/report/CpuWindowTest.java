package qelt.trace.report;

import static org.junit.Assert.assertEquals;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import org.junit.Test;

/** The window between two cumulative reports, checked as the collapsed stacks it gives. */
public class CpuWindowTest {
    private static final long MS = 1_000_000;
    private static final String RUN = "app.M.run";
    private static final String PARSE = "app.M.run;app.P.parse";
    private static final String DRAW = "app.M.run;app.R.draw";
    private static final String WORK = "app.W.loop;app.W.work";

    private static final class Case {
        final String name;
        final CpuText earlier;
        final CpuText later;
        final List<String> window;

        Case(String name, CpuText earlier, CpuText later, String... window) {
            this.name = name;
            this.earlier = earlier;
            this.later = later;
            this.window = Arrays.asList(window);
        }
    }

    @Test
    public void theWindowHoldsWhatEachStackGainedSinceTheBaseline() {
        Case[] cases = {
            new Case("from nothing, the whole report",
                    null,
                    new CpuText().add("main", RUN, 2).add("main", PARSE, 3),
                    "app.M.run 2", "app.M.run;app.P.parse 3"),
            new Case("a stack only in the later tree, beside one that grew and one that did not",
                    new CpuText().add("main", RUN, 2).add("main", PARSE, 3),
                    new CpuText().add("main", RUN, 2).add("main", PARSE, 5).add("main", DRAW, 4),
                    "app.M.run;app.P.parse 2", "app.M.run;app.R.draw 4"),
            new Case("a thread that ended, still in the report: nothing of it",
                    new CpuText().add("main", PARSE, 3).add("worker", WORK, 5),
                    new CpuText().add("main", PARSE, 4).add("worker", WORK, 5),
                    "app.M.run;app.P.parse 1"),
            new Case("a thread that ended and left the report: nothing of it, and no shrink",
                    new CpuText().add("main", PARSE, 3).add("worker", WORK, 5),
                    new CpuText().add("main", PARSE, 4).thread("worker-2"),
                    "app.M.run;app.P.parse 1"),
            new Case("nothing new: an empty window",
                    new CpuText().add("main", PARSE, 3).add("worker", WORK, 5),
                    new CpuText().add("main", PARSE, 3).add("worker", WORK, 5)),
            new Case("a count that shrank: that thread is measured from nothing, the others from the baseline",
                    new CpuText().add("main", PARSE, 5).add("worker", WORK, 2),
                    new CpuText().add("main", PARSE, 3).add("main", DRAW, 1).add("worker", WORK, 4),
                    "app.M.run;app.P.parse 3", "app.M.run;app.R.draw 1", "app.W.loop;app.W.work 2"),
            new Case("a thread's tree replaced by another outermost method: all of the new tree",
                    new CpuText().add("main", PARSE, 5),
                    new CpuText().add("main", WORK, 2),
                    "app.W.loop;app.W.work 2"),
            new Case("a stack in two threads: each thread's gain, added up",
                    new CpuText().add("main", PARSE, 1).add("worker", PARSE, 1),
                    new CpuText().add("main", PARSE, 3).add("worker", PARSE, 2),
                    "app.M.run;app.P.parse 3"),
        };
        for (Case c : cases) {
            assertEquals(c.name, c.window, collapsedLines(window(c.earlier, c.later)));
        }
    }

    @Test
    public void theWindowKeepsTheTimesOfWhatItHolds() {
        SamplingReport window = window(new CpuText().add("main", PARSE, 3),
                new CpuText().add("main", PARSE, 5).add("main", RUN, 1));
        CallNode run = window.threads.get(0).roots.get(0);
        // 3 new samples under run, 1 of them its own; CpuText counts 2 ms a sample, read as nanoseconds.
        assertEquals(Arrays.asList(3L, 6 * MS, 2 * MS), Arrays.asList(run.samples, run.time, run.ownTime));
        CallNode parse = run.children.get(0);
        assertEquals(Arrays.asList(2L, 4 * MS, 4 * MS), Arrays.asList(parse.samples, parse.time, parse.ownTime));
    }

    @Test
    public void aBaselineIsTheLaterReportItself() {
        String later = new CpuText().add("main", PARSE, 3).add("pool", WORK, 1).text();
        CpuBaseline baseline = CpuBaseline.of(SamplingReportParser.parse(later));
        SamplingReport again = CpuWindow.between(baseline, baseline, Collections.<MethodTotals>emptyList());
        assertEquals(Collections.emptyList(), again.threads);
    }

    static SamplingReport window(CpuText earlier, CpuText later) {
        CpuBaseline before = earlier == null ? CpuBaseline.EMPTY : baseline(earlier);
        SamplingReport report = SamplingReportParser.parse(later.text());
        return CpuWindow.between(before, CpuBaseline.of(report), report.allMethods);
    }

    private static CpuBaseline baseline(CpuText report) {
        return CpuBaseline.of(SamplingReportParser.parse(report.text()));
    }

    static List<String> collapsedLines(SamplingReport report) {
        List<String> lines = new ArrayList<>(TextLines.of(CollapsedStacks.of(report)));
        Collections.sort(lines);
        return lines;
    }
}
