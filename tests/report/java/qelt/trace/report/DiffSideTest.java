package qelt.trace.report;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.Arrays;
import java.util.List;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

/** Which CPU samples a side of a comparison holds: a run's all, a snapshot's its window. */
public class DiffSideTest {
    @Rule public final TemporaryFolder temporary = new TemporaryFolder();

    private static final long START = 1_766_376_000_000L;
    private static final CpuText FIRST = new CpuText().add("main", "app.M.run;app.P.parse", 3);
    private static final CpuText SECOND = new CpuText().add("main", "app.M.run;app.P.parse", 5)
            .add("main", "app.M.run;app.R.draw", 4);

    private File snapshot(File snapshots, String name, CpuText cpu, long windowStart, long windowEnd)
            throws IOException {
        File folder = new File(snapshots, name);
        assertTrue(folder.mkdirs());
        Files.write(new File(folder, "cpu.txt").toPath(), cpu.text().getBytes(StandardCharsets.UTF_8));
        String meta = "start.millis=" + START + "\nend.millis=" + windowEnd + "\nwindow.start.millis=" + windowStart
                + "\nwindow.end.millis=" + windowEnd + "\n";
        Files.write(new File(folder, RunInfo.FILE).toPath(), meta.getBytes(StandardCharsets.UTF_8));
        return folder;
    }

    private static List<String> collapsed(DiffSide side) {
        return Arrays.asList(CollapsedStacks.of(side.cpu).split("\n"));
    }

    @Test
    public void aSnapshotIsComparedByItsWindowRecomputedFromTheSnapshotBefore() throws IOException {
        File snapshots = temporary.newFolder("out", "snapshots");
        File first = snapshot(snapshots, "20251222-040010", FIRST, START, START + 10_000);
        File second = snapshot(snapshots, "20251222-040020", SECOND, START + 10_000, START + 20_000);
        DiffSide later = DiffSide.load(second);
        assertTrue(later.window);
        assertEquals(Arrays.asList("app.M.run;app.P.parse 2", "app.M.run;app.R.draw 4"), collapsed(later));
        assertEquals(START + 10_000, later.startMillis());
        assertTrue(later.cpuSpan, later.cpuSpan.contains("since snapshot 20251222-040010"));
        DiffSide earliest = DiffSide.load(first);
        assertTrue("the first window starts with the profile: all of it", earliest.window);
        assertEquals(Arrays.asList("app.M.run;app.P.parse 3"), collapsed(earliest));
    }

    @Test
    public void aSnapshotWhoseSnapshotBeforeIsGoneIsComparedWhole() throws IOException {
        File snapshots = temporary.newFolder("out", "snapshots");
        File second = snapshot(snapshots, "20251222-040020", SECOND, START + 10_000, START + 20_000);
        DiffSide side = DiffSide.load(second);
        assertEquals(false, side.window);
        assertEquals(Arrays.asList("app.M.run;app.P.parse 5", "app.M.run;app.R.draw 4"), collapsed(side));
        assertTrue(side.cpuSpan, side.cpuSpan.contains("is not beside it"));
    }
}
