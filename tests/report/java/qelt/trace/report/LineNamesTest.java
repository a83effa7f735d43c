package qelt.trace.report;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotNull;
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
import org.junit.Test;

/**
 * Names with control characters, "|" and 300 bytes, escaped by the agent
 * and read back: the escape both ways (the table of the agent's own test),
 * and the odd-names folder through the parsers, the page, cpu.collapsed and
 * the pprof exports.
 */
public class LineNamesTest {
    /** {true name, as the agent writes it}, as in tests/unit/line_names_test.cpp. */
    private static final String[][] CASES = {
        {"main", "main"},
        {"", ""},
        {"req-42\nThread|forged|1\nend children", "req-42\\nThread|forged|1\\nend children"},
        {"tab\there", "tab\\there"},
        {"cr\r\n", "cr\\r\\n"},
        {"nul\0soh\u0001esc\u001bdel\u007f", "nul\\x00soh\\x01esc\\x1Bdel\\x7F"},
        {"pool|1|", "pool|1|"},
        {"blank and\u00e9t\u00e9 \u2028 \uD83D\uDE00", "blank and\u00e9t\u00e9 \u2028 \uD83D\uDE00"},
        {"back\\slash\\", "back\\slash\\"},
        {"C:\\new\\temp\\x41\\\\", "C:\\\\new\\\\temp\\\\x41\\\\\\"},
        {"\\\n", "\\\\\\n"},
        {"\\|\\ \\a", "\\|\\ \\a"},
    };

    private static final String FORGED = "req-42\nThread|forged|1\nend children";
    private static final String LONG = "long-" + "\u00e9".repeat(150);
    private static final List<String> THREADS = Arrays.asList(FORGED, "tab\there", "pool|1", LONG);

    @Test
    public void namesReadBackAsTheAgentHeldThem() {
        for (String[] c : CASES) {
            assertEquals(c[1], c[1], LineNames.encode(c[0]));
            assertEquals(c[1], c[0], LineNames.decode(c[1]));
        }
    }

    @Test
    public void aBackslashThatBeginsNoEscapeIsItself() {
        String[][] read = {
            {"a\\qb", "a\\qb"}, {"end\\", "end\\"}, {"\\x4", "\\x4"}, {"\\xZZ", "\\xZZ"}, {"\\x1b", "\u001b"},
            // threads-cpu.txt of earlier agents doubled every backslash
            {"back\\\\slash", "back\\slash"},
        };
        for (String[] c : read) assertEquals(c[0], c[1], LineNames.decode(c[0]));
    }

    @Test
    public void everyThreadKeepsItsOwnNameAndSamples() throws IOException {
        SavedReports reports = Fixtures.load("odd-names");
        List<String> names = new ArrayList<>();
        for (SampledThread thread : reports.sampling.threads) {
            names.add(thread.name);
            assertEquals(thread.name, thread.countedSamples(), thread.treeSamples());
            assertTrue("paired with threads-cpu.txt: " + thread.name, thread.ownClock());
        }
        assertEquals(THREADS, names);
        assertEquals(14, reports.sampling.countedSamples());
        assertEquals(14, reports.sampling.treeSamples());
        SampledThread tab = reports.sampling.threads.get(1);
        assertEquals("app.Odd\nName.get(()I)", tab.roots.get(0).children.get(0).name);
        assertEquals("app.Odd\nName.get(()I)", tab.methods.get(1).name);
    }

    @Test
    public void thePageAndTheExportsShowTheTrueNames() throws IOException {
        SavedReports reports = Fixtures.load("odd-names");
        String page = PageData.of(reports, ReportRenderer.EXPORTS);
        for (String thread : THREADS) assertTrue(thread, page.contains("\"label\":" + json(thread)));
        assertFalse("no thread of a forged line", page.contains("\"label\":\"forged"));
        assertTrue(page.contains("\"countedSamples\":14,\"treeSamples\":14,\"threads\":4"));

        String collapsed = CollapsedStacks.of(reports.sampling);
        long sum = 0;
        for (String line : TextLines.of(collapsed)) sum += Long.parseLong(line.substring(line.lastIndexOf(' ') + 1));
        assertEquals(14, sum);
        assertTrue(collapsed, collapsed.contains("app.Main.run;app.Odd\\nName.get 2\n"));

        DecodedProfile cpu = new DecodedProfile(CpuProfile.of(reports.sampling, reports.run));
        Map<String, Long> byThread = new HashMap<>();
        for (DecodedProfile.Sample sample : cpu.samples) {
            byThread.merge(sample.labels.get("thread"), sample.values[0], Long::sum);
        }
        Map<String, Long> expected = new HashMap<>();
        for (SampledThread thread : reports.sampling.threads) expected.put(thread.name, thread.treeSamples());
        assertEquals(expected, byThread);
        assertNotNull(cpu.withStack("app.Odd\nName.get", "app.Main.run"));
    }

    @Test
    public void aWindowsCallsKeepTheNames() throws IOException {
        SamplingReport report = Fixtures.load("odd-names").sampling;
        File calls = Files.createTempFile("quarnel-calls", ".txt").toFile();
        try {
            WindowCalls.write(calls, report);
            String text = new String(Files.readAllBytes(calls.toPath()), StandardCharsets.UTF_8);
            assertFalse(text, text.contains("\nThread|forged"));
            SamplingReport read = SamplingReportParser.parse(text);
            List<String> names = new ArrayList<>();
            for (SampledThread thread : read.threads) names.add(thread.name);
            assertEquals(THREADS, names);
            assertEquals("app.Odd\nName.get(()I)", read.threads.get(1).roots.get(0).children.get(0).name);
        } finally {
            calls.delete();
        }
    }

    @Test
    public void everyTypeKeepsItsOwnNameAndTree() throws IOException {
        SavedReports reports = Fixtures.load("odd-names");
        String[][] types = {
            {"app.Odd\nType", "makeOdd"}, {"Col\tA", "makeTab"}, {"Col_A", "makeUnderscore"},
            {"L".repeat(300), "makeLong"},
        };
        assertEquals(types.length, reports.heap.size());
        assertEquals(types.length, reports.sites.size());
        for (int i = 0; i < types.length; i++) {
            assertEquals(types[i][0], reports.heap.get(i).name);
            SiteNode root = reports.sites.get(types[i][0]);
            assertNotNull(types[i][0], root);
            assertEquals("app.Maker." + types[i][1] + "(()V)", root.children.get(0).children.get(0).name);
        }
        DecodedProfile heap = new DecodedProfile(HeapProfile.of(reports));
        String main = "app.Main.main";
        assertArrayEquals(new long[] {1, 3072}, heap.withStack("Col\tA", "app.Maker.makeTab", main).values);
        assertArrayEquals(new long[] {1, 2048}, heap.withStack("Col_A", "app.Maker.makeUnderscore", main).values);
        String page = PageData.of(reports, ReportRenderer.EXPORTS);
        assertTrue(page.contains(json("app.Odd\nType")));
    }

    private static String json(String text) {
        StringBuilder out = new StringBuilder();
        new JsonWriter(out).value(text);
        return out.toString();
    }
}
