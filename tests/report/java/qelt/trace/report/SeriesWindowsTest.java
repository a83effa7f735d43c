package qelt.trace.report;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

/** The windows of a series of snapshots, as the timeline reads them from the cumulative reports. */
public class SeriesWindowsTest {
    private static final long START = 1766376000000L;

    @Rule
    public TemporaryFolder temporary = new TemporaryFolder();

    /** One snapshot of a hand-made series: its cumulative report, its window's times and its profile's start. */
    private static final class Snapshot {
        final CpuText cpu;
        final long windowStart;
        final long windowEnd;
        final long profileStart;

        Snapshot(CpuText cpu, long windowStart, long windowEnd, long profileStart) {
            this.cpu = cpu;
            this.windowStart = windowStart;
            this.windowEnd = windowEnd;
            this.profileStart = profileStart;
        }
    }

    private static Snapshot at(int second, CpuText cpu) {
        return new Snapshot(cpu, START + 1000L * (second - 1), START + 1000L * second, START);
    }

    @Test
    public void theWindowsAreTheSamplesEachSnapshotAdded() throws IOException {
        Object[][] cases = {
            {"a thread that ended adds nothing", Arrays.asList(
                    at(1, new CpuText().add("main", "app.M.run", 2).add("pool", "app.W.work", 3)),
                    at(2, new CpuText().add("main", "app.M.run", 5))),
                Arrays.asList("app.M.run 2\napp.W.work 3\n", "app.M.run 3\n")},
            {"a thread born later brings all its samples", Arrays.asList(
                    at(1, new CpuText().add("main", "app.M.run", 2)),
                    at(2, new CpuText().add("main", "app.M.run", 2).add("worker-1", "app.W.work;app.P.parse", 4))),
                Arrays.asList("app.M.run 2\n", "app.W.work;app.P.parse 4\n")},
            {"a window without samples is empty", Arrays.asList(
                    at(1, new CpuText().add("main", "app.M.run;app.P.parse", 2)),
                    at(2, new CpuText().add("main", "app.M.run;app.P.parse", 2)),
                    at(3, new CpuText().add("main", "app.M.run;app.P.parse", 3))),
                Arrays.asList("app.M.run;app.P.parse 2\n", "", "app.M.run;app.P.parse 1\n")},
            {"a first snapshot whose predecessor was pruned is unknown, and the start of the next", Arrays.asList(
                    at(4, new CpuText().add("main", "app.M.run", 9)),
                    at(5, new CpuText().add("main", "app.M.run", 12))),
                Arrays.asList(null, "app.M.run 3\n")},
            {"a profile started again is measured from nothing, though its counts fell", Arrays.asList(
                    at(1, new CpuText().add("main", "app.M.run", 9).add("main", "app.M.run;app.P.parse", 1)),
                    new Snapshot(new CpuText().add("main", "app.M.run;app.P.parse", 4), START + 5000, START + 6000,
                            START + 5000)),
                Arrays.asList("app.M.run 9\napp.M.run;app.P.parse 1\n", "app.M.run;app.P.parse 4\n")},
            {"a snapshot missing between two leaves the later one unknown", Arrays.asList(
                    at(1, new CpuText().add("main", "app.M.run", 2)),
                    at(3, new CpuText().add("main", "app.M.run", 7))),
                Arrays.asList("app.M.run 2\n", null)},
        };
        for (Object[] c : cases) {
            @SuppressWarnings("unchecked")
            List<Snapshot> series = (List<Snapshot>) c[1];
            assertEquals((String) c[0], c[2], collapsed(read(series(series))));
        }
    }

    @Test
    public void theWindowsEqualTheWindowFilesTheWriterLeft() throws IOException {
        List<File> series = SnapshotSeries.of(Fixtures.folder("series"));
        List<String> written = new ArrayList<>();
        for (File folder : series) {
            written.add(new String(Files.readAllBytes(new File(folder, "window/" + CollapsedStacks.FILE).toPath()),
                    StandardCharsets.UTF_8));
        }
        assertEquals(5, written.size());
        assertEquals(written, collapsed(read(series)));
    }

    /**
     * Windows the writer left in calls.txt: known after their predecessor is
     * pruned, and a window written after a snapshot that failed before its
     * own holds that one's samples, which is then not counted twice.
     */
    @Test
    public void theWindowsTheWriterKeptInCallsFilesStandWhereTheReportsBeforeAreGone() throws IOException {
        List<File> series = series(Arrays.asList(
                at(1, new CpuText().add("main", "app.M.run", 2).add("pool", "app.W.work", 1)),
                at(2, new CpuText().add("main", "app.M.run", 5).add("pool", "app.W.work", 1)),
                at(3, new CpuText().add("main", "app.M.run", 6).add("main", "app.M.run;app.P.parse", 4)),
                new Snapshot(new CpuText().add("main", "app.M.run", 9).add("main", "app.M.run;app.P.parse", 4),
                        START + 2000, START + 4000, START)));
        // The third snapshot's window was never written: the writer's next window starts where the second's ended.
        CpuBaseline baseline = CpuBaseline.EMPTY;
        for (File folder : Arrays.asList(series.get(0), series.get(1), series.get(3))) {
            baseline = WindowRenderer.render(folder, baseline);
        }
        List<String> expected = Arrays.asList("app.M.run 2\napp.W.work 1\n", "app.M.run 3\n", null,
                "app.M.run 4\napp.M.run;app.P.parse 4\n");
        assertEquals(expected, collapsed(read(series)));
        assertEquals(expected.subList(1, 4), collapsed(read(series.subList(1, 4))));
    }

    /** A window of more nodes than calls.txt keeps still gives every method's samples exactly. */
    @Test
    public void aWindowCutToItsHeaviestNodesKeepsEveryMethodsTotals() throws IOException {
        CpuText cpu = new CpuText();
        for (int i = 0; i < WindowCalls.NODES + 500; i++) cpu.add("main", "app.M.run;app.L.leaf" + i, 1 + i % 3);
        List<File> series = series(Arrays.asList(at(1, cpu)));
        WindowRenderer.render(series.get(0), CpuBaseline.EMPTY);
        SeriesWindow window = read(series).get(0);
        Map<String, List<Long>> exact = totals(SeriesWindows.sampledTotals(SamplingReportParser.parse(cpu.text())));
        assertEquals(WindowCalls.NODES + 501, exact.size());
        assertEquals(exact, totals(window.methods));
        assertTrue("the trees were cut", SeriesWindows.sampledTotals(window.cpu).size() < exact.size());
    }

    private static Map<String, List<Long>> totals(List<MethodTotals> methods) {
        Map<String, List<Long>> totals = new HashMap<>();
        for (MethodTotals method : methods) totals.put(method.name, Arrays.asList(method.samples, method.selfSamples));
        return totals;
    }

    @Test
    public void theHeapOfEachSnapshotIsSummedAndAMissingOneSaysSo() throws IOException {
        List<File> series = series(Arrays.asList(at(1, new CpuText().add("main", "app.M.run", 1)),
                at(2, new CpuText().add("main", "app.M.run", 2))));
        write(new File(series.get(0), SavedReports.HEAP_FILE), "app.Record 10 240\njava.lang.Object[] 2 64\n");
        List<SeriesWindow> windows = read(series);
        assertEquals(Arrays.asList(true, 12L, 304L), Arrays.asList(windows.get(0).hasHeap,
                windows.get(0).liveObjects, windows.get(0).liveBytes));
        assertEquals(false, windows.get(1).hasHeap);
    }

    private List<File> series(List<Snapshot> snapshots) throws IOException {
        File parent = temporary.newFolder();
        List<File> folders = new ArrayList<>();
        for (int i = 0; i < snapshots.size(); i++) {
            Snapshot snapshot = snapshots.get(i);
            File folder = new File(parent, "20251222-0400" + (10 + i));
            if (!folder.mkdir()) throw new IOException("cannot create " + folder);
            write(new File(folder, SavedReports.CPU_FILE), snapshot.cpu.text());
            write(new File(folder, RunInfo.FILE), RunInfo.START_MILLIS + "=" + snapshot.profileStart + "\n"
                    + RunInfo.WINDOW_START_MILLIS + "=" + snapshot.windowStart + "\n"
                    + RunInfo.WINDOW_END_MILLIS + "=" + snapshot.windowEnd + "\n");
            folders.add(folder);
        }
        assertEquals(folders, SnapshotSeries.of(parent));
        return folders;
    }

    private static List<SeriesWindow> read(List<File> series) throws IOException {
        List<SeriesWindow> windows = new ArrayList<>();
        SeriesWindows.read(series, windows::add);
        return windows;
    }

    /** Each window's samples as cpu.collapsed gives them; null for a window not known. */
    private static List<String> collapsed(List<SeriesWindow> windows) {
        List<String> texts = new ArrayList<>();
        for (SeriesWindow window : windows) texts.add(window.cpu == null ? null : CollapsedStacks.of(window.cpu));
        return texts;
    }

    private static void write(File file, String text) throws IOException {
        try (FileOutputStream out = new FileOutputStream(file)) {
            out.write(text.getBytes(StandardCharsets.UTF_8));
        }
    }

    @Test
    public void aFolderWithoutWindowTimesIsTakenAsFollowingTheOneBefore() {
        CpuBaseline before = CpuBaseline.of(SamplingReportParser.parse(new CpuText().add("main", "app.M.run", 1).text()));
        assertEquals(before, SeriesWindows.startOf(-1, -1, before, -1));
        assertEquals(CpuBaseline.EMPTY, SeriesWindows.startOf(-1, -1, null, -1));
        assertNull(SeriesWindows.startOf(START + 2000, START, before, START + 1000));
    }
}
