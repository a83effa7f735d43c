package qelt.trace.report;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.util.List;
import org.junit.Test;

public class SamplingReportParserTest {
    private static final long MS = 1_000_000;
    private static String lines(String... lines) {
        return String.join("\n", lines) + "\n";
    }

    /** Two samples of one thread: Main.run > Work.step, then Main.run alone. */
    private static final String TWO_SAMPLES = lines(
            "AllMethods|0|all|Main.run(()V)|2|1|6|3|7:1",
            "AllMethods|1|all|Work.step(()V)|1|1|2|2|12:1",
            "Thread|main|150",
            "Method|0|main|Main.run(()V)|2|1|6|3|7:1",
            "Method|1|main|Work.step(()V)|1|1|2|2|12:1",
            "CallTree|0|main|Main.run(()V)|2|6|4",
            "begin children",
            "CallTree|1|main|Work.step(()V)|1|2|2",
            "begin children",
            "end children",
            "end children");

    @Test
    public void readsEveryKindOfLine() {
        SamplingReport report = SamplingReportParser.parse(TWO_SAMPLES);
        assertEquals(2, report.allMethods.size());
        MethodTotals run = report.allMethods.get(0);
        // cpu.txt's milliseconds are read as nanoseconds; the last sample stays a reading in milliseconds.
        assertMethod(run, "Main.run(()V)", 2, 1, 6 * MS, 3 * MS);
        assertEquals(7, run.lines.get(0).line);
        assertEquals(1, run.lines.get(0).samples);
        assertEquals(1, report.threads.size());
        SampledThread main = report.threads.get(0);
        assertEquals("main", main.name);
        assertEquals(150, main.lastSampleTime);
        assertEquals(2, main.methods.size());
        CallNode root = main.roots.get(0);
        assertEquals("Main.run(()V)", root.name);
        assertEquals(2, root.samples);
        assertEquals(6 * MS, root.time);
        assertEquals(4 * MS, root.ownTime);
        assertEquals(1, root.selfSamples());
        CallNode leaf = root.children.get(0);
        assertEquals("Work.step(()V)", leaf.name);
        assertTrue("a leaf's bracket lines give it no child", leaf.children.isEmpty());
        assertEquals(2, report.countedSamples());
        assertEquals(2, report.treeSamples());
    }

    @Test
    public void namesWithBarsAreCutFromBothEnds() {
        SamplingReport report = SamplingReportParser.parse(lines(
                "AllMethods|0|all|a.B|c.d(()V)|3|3|9|9|5:3",
                "Thread|pool|worker|1|77",
                "Method|0|pool|worker|1|a.B|c.d(()V)|3|3|9|9|5:3",
                "CallTree|0|pool|worker|1|a.B|c.d(()V)|3|9|9",
                "begin children",
                "end children"));
        assertEquals("a.B|c.d(()V)", report.allMethods.get(0).name);
        SampledThread thread = report.threads.get(0);
        assertEquals("pool|worker|1", thread.name);
        assertEquals(77, thread.lastSampleTime);
        assertEquals("a.B|c.d(()V)", thread.methods.get(0).name);
        assertEquals("a.B|c.d(()V)", thread.roots.get(0).name);
        assertEquals(3, thread.roots.get(0).samples);
    }

    @Test
    public void anEmptyReportHasNothing() {
        SamplingReport report = SamplingReportParser.parse("");
        assertTrue(report.allMethods.isEmpty());
        assertTrue(report.threads.isEmpty());
        assertEquals(0, report.countedSamples());
    }

    @Test
    public void threadsWithoutSamplesAndTheTreesOfLaterThreadsStayApart() {
        SamplingReport report = SamplingReportParser.parse(lines(
                "Thread|idle|0",
                "Thread|a|10",
                "Method|0|a|M.x(()V)|1|1|1|1|3:1",
                "CallTree|0|a|M.x(()V)|1|1|1",
                "begin children",
                "end children",
                "Thread|b|20",
                "Method|0|b|M.y(()V)|1|1|1|1|4:1",
                "CallTree|0|b|M.y(()V)|1|1|1",
                "begin children",
                "end children"));
        assertEquals(3, report.threads.size());
        SampledThread idle = report.threads.get(0);
        assertTrue(idle.methods.isEmpty() && idle.roots.isEmpty());
        assertEquals("M.x(()V)", report.threads.get(1).roots.get(0).name);
        assertEquals(1, report.threads.get(2).roots.size());
        assertEquals("M.y(()V)", report.threads.get(2).roots.get(0).name);
    }

    @Test
    public void aReportCutShortKeepsWhatItHolds() {
        String whole = TWO_SAMPLES;
        String cut = whole.substring(0, whole.indexOf("begin children\nend children")) + "begin chi";
        SamplingReport report = SamplingReportParser.parse(cut);
        CallNode root = report.threads.get(0).roots.get(0);
        assertEquals("Work.step(()V)", root.children.get(0).name);
    }

    @Test
    public void malformedLinesArePassedOver() {
        SamplingReport report = SamplingReportParser.parse(lines(
                "AllMethods|0|all|M.x(()V)|not-a-number|1|1|1|",
                "AllMethods|1|all|M.y(()V)|2|1|1|1|7:",
                "AllMethods|2|all|M.z(()V)|2|1|1|1|",
                "Method|0|nobody|M.z(()V)|2|1|1|1|",
                "something else"));
        assertEquals(1, report.allMethods.size());
        assertEquals("M.z(()V)", report.allMethods.get(0).name);
        assertTrue(report.threads.isEmpty());
    }

    @Test
    public void lineStatisticsInAllTheirForms() {
        Object[][] cases = {
            {"", new int[] {}},
            {"7:1", new int[] {7, 1}},
            {"-1:1,0:1,5:1", new int[] {-1, 1, 0, 1, 5, 1}},
            {"12:3,40:1", new int[] {12, 3, 40, 1}},
        };
        for (Object[] c : cases) {
            List<LineCount> counts = SamplingReportParser.lineCounts((String) c[0]);
            int[] expected = (int[]) c[1];
            assertEquals(c[0].toString(), expected.length / 2, counts.size());
            for (int i = 0; i < counts.size(); i++) {
                assertEquals(expected[2 * i], counts.get(i).line);
                assertEquals(expected[2 * i + 1], counts.get(i).samples);
            }
        }
    }

    private static void assertMethod(MethodTotals method, String name, long samples, long self, long time,
            long selfTime) {
        assertEquals(name, method.name);
        assertEquals(samples, method.samples);
        assertEquals(self, method.selfSamples);
        assertEquals(time, method.time);
        assertEquals(selfTime, method.selfTime);
    }
}
