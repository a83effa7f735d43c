package qelt.trace.report;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.Arrays;
import java.util.HashMap;
import java.util.Map;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

/** window/ of a snapshot folder, from its cpu.txt, its meta.properties and the baseline before. */
public class WindowRendererTest {
    private static final long START = 1766376000000L;
    private static final long END = 1766376005500L;

    @Rule
    public TemporaryFolder temporary = new TemporaryFolder();

    @Test
    public void theWindowsExportsHoldTheNewSamplesWithTheRunsLabelsAndSpan() throws IOException {
        File folder = snapshotFolder(new CpuText().add("main", "app.M.run;app.P.parse", 5).add("pool", "app.W.work", 4),
                "service=checkout\nhost=box-1\npid=4242\nprogram=app.M\n");
        CpuBaseline before = CpuBaseline.of(SamplingReportParser.parse(
                new CpuText().add("main", "app.M.run;app.P.parse", 2).add("pool", "app.W.work", 4).text()));

        WindowRenderer.render(folder, before);

        File window = new File(folder, WindowRenderer.FOLDER);
        assertEquals("app.M.run;app.P.parse 3\n", read(new File(window, CollapsedStacks.FILE)));
        DecodedProfile profile = new DecodedProfile(Files.readAllBytes(new File(window, CpuProfile.FILE).toPath()));
        assertEquals(1, profile.samples.size());
        DecodedProfile.Sample sample = profile.samples.get(0);
        assertEquals(Arrays.asList("app.P.parse", "app.M.run"), sample.stack);
        assertEquals(Arrays.asList(3L, 6_000_000L), Arrays.asList(sample.values[0], sample.values[1]));
        Map<String, String> labels = new HashMap<>();
        labels.put("thread", "main");
        labels.put("service", "checkout");
        labels.put("host", "box-1");
        labels.put("pid", "4242");
        assertEquals(labels, sample.labels);
        assertEquals(START * 1_000_000L, profile.timeNanos);
        assertEquals((END - START) * 1_000_000L, profile.durationNanos);
        assertEquals("cpu/nanoseconds", profile.periodType);
        assertEquals(1_000_000, profile.period);
    }

    @Test
    public void theBaselineReturnedIsThisFolders() throws IOException {
        File folder = snapshotFolder(new CpuText().add("main", "app.M.run", 7), "program=app.M\n");
        CpuBaseline next = WindowRenderer.render(folder, CpuBaseline.EMPTY);
        assertEquals("app.M.run 7\n", read(new File(folder, "window/" + CollapsedStacks.FILE)));

        WindowRenderer.render(folder, next);

        assertEquals("", read(new File(folder, "window/" + CollapsedStacks.FILE)));
        DecodedProfile empty = new DecodedProfile(Files.readAllBytes(new File(folder, "window/cpu.pb.gz").toPath()));
        assertTrue(empty.samples.isEmpty());
    }

    @Test(expected = IOException.class)
    public void withoutCpuTxtThereIsNoWindow() throws IOException {
        WindowRenderer.render(temporary.newFolder("no-cpu"), CpuBaseline.EMPTY);
    }

    private File snapshotFolder(CpuText cpu, String meta) throws IOException {
        File folder = temporary.newFolder();
        write(new File(folder, "cpu.txt"), cpu.text());
        write(new File(folder, RunInfo.FILE), meta + RunInfo.WINDOW_START_MILLIS + "=" + START + "\n"
                + RunInfo.WINDOW_END_MILLIS + "=" + END + "\n" + RunInfo.START_MILLIS + "=1\n");
        return folder;
    }

    private static void write(File file, String text) throws IOException {
        try (FileOutputStream out = new FileOutputStream(file)) {
            out.write(text.getBytes(StandardCharsets.UTF_8));
        }
    }

    private static String read(File file) throws IOException {
        return new String(Files.readAllBytes(file.toPath()), StandardCharsets.UTF_8);
    }
}
