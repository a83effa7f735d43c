package qelt.trace.report;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

/** The diff command's refusals, its notes on runs of different kinds, and its exports' names. */
public class DiffRendererTest {
    @Rule public final TemporaryFolder temporary = new TemporaryFolder();

    private File folder(String name, String meta, String cpu, String heap) throws IOException {
        File folder = temporary.newFolder(name);
        if (meta != null) write(new File(folder, RunInfo.FILE), meta);
        if (cpu != null) write(new File(folder, "cpu.txt"), cpu);
        if (heap != null) write(new File(folder, "heap.txt"), heap);
        return folder;
    }

    private static void write(File file, String text) throws IOException {
        Files.write(file.toPath(), text.getBytes(StandardCharsets.UTF_8));
    }

    @Test
    public void aComparisonItCannotMakeIsOneMessageThatSaysWhy() throws IOException {
        File run = folder("run", "program=app.Main\n", null, null);
        File other = folder("other", "program=app.Main\n", null, null);
        File notReports = temporary.newFolder("photos");
        File aFile = temporary.newFile("a-file");
        Object[][] cases = {
            {"same folder", run, new File(run, "."), null, "before and after are the same folder"},
            {"not a report folder", notReports, run, null, "is not a report folder"},
            {"no such folder", new File(run, "missing"), run, null, "is not a report folder"},
            {"an out that is a file", run, other, aFile, "cannot write into " + aFile.getAbsolutePath()},
        };
        for (Object[] c : cases) {
            try {
                DiffRenderer.render((File) c[1], (File) c[2], (File) c[3]);
                fail("rendered: " + c[0]);
            } catch (IOException refused) {
                assertTrue(c[0] + ": " + refused.getMessage(), refused.getMessage().contains((String) c[4]));
            }
        }
        assertTrue(new File(DiffRenderer.render(run, other, null).getParentFile(), DiffProfiles.AFTER_FILE).isFile());
    }

    @Test
    public void runsOfDifferentKindsAreSaidToBeSo() throws IOException {
        String cpu = new CpuText().add("main", "app.M.run", 2).text();
        String heap = "app.Record 100 2400\n";
        Object[][] cases = {
            {"options", "agent.options=3,10,1\n", "agent.options=1,10,1\n", "The agent options differ (before: 3,10,1"},
            {"heap tracking", "agent.options=3,10,1\n", "agent.options=1,10,1\n", "Only the before-run tracked the heap"},
            {"heap sampling", "heap.sampling=524288\n", "", "sampled about once every 512 KiB in the before-run"},
            {"snapshot heap", "", "heap.note=not collected first\n", "The after-run's heap: not collected first."},
            {"window beside a whole run", "", "start.millis=1\nwindow.start.millis=1\nwindow.end.millis=5\n",
                "The after-run compares a snapshot's window, the before-run all its samples"},
        };
        for (Object[] c : cases) {
            DiffSide before = DiffSide.load(folder(c[0] + "-before", (String) c[1], cpu, heap));
            DiffSide after = DiffSide.load(folder(c[0] + "-after", (String) c[2], cpu, heap));
            List<String> notes = DiffNotes.of(before, after);
            assertTrue(c[0] + ": " + notes, String.join("|", notes).contains((String) c[3]));
        }
    }

    @Test
    public void bothProfilesNameAFunctionAlikeWhenOnlyOneRunHasItsOverload() throws IOException {
        String overloads = "Thread|main|10\nCallTree|0|main|app.A.f((I)V)|2|4|4\nbegin children\nend children\n"
                + "CallTree|0|main|app.A.f((J)V)|1|2|2\nbegin children\nend children\n";
        File before = folder("before", null, new CpuText().add("main", "app.A.f", 3).text()
                .replace("app.A.f(()V)", "app.A.f((I)V)"), null);
        File after = folder("after", null, overloads, null);
        DiffRenderer.render(before, after, null);
        List<String> names = new ArrayList<>();
        for (String file : DiffRenderer.EXPORTS) {
            DecodedProfile profile = new DecodedProfile(Files.readAllBytes(new File(after, file).toPath()));
            for (DecodedProfile.Sample sample : profile.samples) names.add(file + " " + sample.stack);
            assertEquals(file, Arrays.asList("samples/count", "cpu/nanoseconds", "share/ppb"),
                    profile.sampleTypes);
        }
        assertEquals(Arrays.asList("diff-before.cpu.pb.gz [app.A.f((I)V)]", "diff-after.cpu.pb.gz [app.A.f((I)V)]",
                "diff-after.cpu.pb.gz [app.A.f((J)V)]"), names);
    }
}
