package qelt.trace.report;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.Arrays;
import java.util.HashMap;
import java.util.HashSet;
import java.util.Map;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

/**
 * A recursive method and two overloads: the page and the exports count each
 * sample once per method, and name frames by class and method unless two
 * overloads would merge.
 */
public class RecursiveProfileTest {
    private static final long MS = 1_000_000;
    private static final String FIB = "app.Fib.fib((I)I)";
    private static final String RUN = "app.Main.run(()V)";
    private static final String LOG_INT = "app.Util.log((I)V)";
    private static final String LOG_LONG = "app.Util.log((J)V)";

    /**
     * main: run (10) > fib (8) > fib (6) > fib (4), and run > log(int) (1);
     * worker: log(long) (2). The agent bills fib once per frame: 18.
     */
    private static final String REPORT = String.join("\n",
            "AllMethods|0|all|" + RUN + "|10|1|100|10|7:1",
            "AllMethods|1|all|" + FIB + "|18|8|180|80|3:8",
            "AllMethods|2|all|" + LOG_INT + "|1|1|10|10|5:1",
            "AllMethods|3|all|" + LOG_LONG + "|2|2|20|20|9:2",
            "Thread|main|100",
            "CallTree|0|main|" + RUN + "|10|100|10",
            "begin children",
            "CallTree|1|main|" + FIB + "|8|80|20",
            "begin children",
            "CallTree|2|main|" + FIB + "|6|60|20",
            "begin children",
            "CallTree|3|main|" + FIB + "|4|40|40",
            "begin children", "end children", "end children", "end children",
            "CallTree|1|main|" + LOG_INT + "|1|10|10",
            "begin children", "end children", "end children",
            "Thread|worker|20",
            "CallTree|0|worker|" + LOG_LONG + "|2|20|20",
            "begin children", "end children") + "\n";

    @Rule public final TemporaryFolder temporary = new TemporaryFolder();

    private SavedReports saved() throws IOException {
        File folder = temporary.newFolder();
        Files.write(new File(folder, SavedReports.CPU_FILE).toPath(), REPORT.getBytes(StandardCharsets.UTF_8));
        return SavedReports.load(folder);
    }

    @Test
    public void aMethodCountsEachSampleOnceHoweverDeepItRecurs() throws IOException {
        SamplingReport report = SamplingReportParser.parse(REPORT);
        Map<String, MethodData.Row> rows = new HashMap<>();
        for (MethodData.Row row : MethodData.rows(report)) rows.put(row.sampled.name, row);
        long[][] expected = { // samples, self, CPU ns, self CPU ns, as the agent bills it: frames
            {10, 1, 100 * MS, 10 * MS, 10}, {8, 8, 80 * MS, 80 * MS, 18}, {1, 1, 10 * MS, 10 * MS, 1},
            {2, 2, 20 * MS, 20 * MS, 2},
        };
        String[] names = {RUN, FIB, LOG_INT, LOG_LONG};
        for (int i = 0; i < names.length; i++) {
            MethodData.Row row = rows.get(names[i]);
            long[] got = {row.sampled.samples, row.sampled.selfSamples, row.sampled.time, row.sampled.selfTime,
                row.billed.samples};
            assertEquals(names[i], Arrays.toString(expected[i]), Arrays.toString(got));
            assertTrue(names[i] + " holds at most all samples", row.sampled.samples <= report.treeSamples());
        }
        String page = PageData.of(saved(), ReportRenderer.EXPORTS);
        assertTrue("the page carries the per-frame bill beside the samples", page.contains(",8,8,80000000,80000000,[[3,8]],18,180000000]"));
    }

    @Test
    public void exportsNameFramesByClassAndMethodKeepingOverloadsApart() throws IOException {
        SavedReports saved = saved();
        SamplingReport report = saved.sampling;
        String expected = String.join("\n",
                "app.Main.run 1",
                "app.Main.run;app.Fib.fib 2",
                "app.Main.run;app.Fib.fib;app.Fib.fib 2",
                "app.Main.run;app.Fib.fib;app.Fib.fib;app.Fib.fib 4",
                "app.Main.run;app.Util.log((I)V) 1",
                "app.Util.log((J)V) 2") + "\n";
        assertEquals(expected, CollapsedStacks.of(report));
        DecodedProfile cpu = new DecodedProfile(CpuProfile.of(report, saved.run));
        assertEquals(new HashSet<>(Arrays.asList("app.Main.run", "app.Fib.fib", LOG_INT, LOG_LONG)),
                new HashSet<>(cpu.functionNames.values()));
        assertEquals(FIB, cpu.systemNames.get("app.Fib.fib"));
        assertNotNull(cpu.withStack("app.Fib.fib", "app.Fib.fib", "app.Fib.fib", "app.Main.run"));
        assertEquals(report.treeSamples(), cpu.total(0));
    }

    @Test
    public void shortNamesAreCutAtTheSignature() {
        Object[][] cases = {
            {"p.C.m((I)V)", "p.C.m"}, {"p.C.<init>(()V)", "p.C.<init>"}, {"p.C$1.run(()V)", "p.C$1.run"},
            {"no signature", "no signature"}, {"(odd)", "(odd)"},
            {"(deep stack).frames left out()", "(deep stack).frames left out"},
        };
        for (Object[] c : cases) assertEquals(c[1], FrameNames.shortName((String) c[0]));
    }
}
