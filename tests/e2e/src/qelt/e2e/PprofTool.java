package qelt.e2e;

import java.io.File;
import java.nio.file.Files;
import java.util.Arrays;
import java.util.Collections;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/** go tool pprof on a snapshot's window: it reads the file and finds the samples, the duration and the pid. */
final class PprofTool {
    private PprofTool() {}

    private static final long TIMEOUT_SECONDS = 120;
    private static final Pattern SAMPLE = Pattern.compile("^ +(\\d+) +\\d+: ", Pattern.MULTILINE);
    /** -top's header: "Duration: 1.01s, Total samples = ..." */
    private static final Pattern DURATION = Pattern.compile("Duration: ([0-9.]+)(ns|us|ms|s|mins|hrs)?,");

    /** Reads snapshots/name/window/cpu.pb.gz of a target with this pid, pprof's output going to directory. */
    static void readsWindow(File directory, File snapshots, String name, String pid, Check check) throws Exception {
        File go = onPath("go");
        if (go == null) {
            System.out.println("schedule: go is not on the PATH; no window's cpu.pb.gz is read by pprof");
            return;
        }
        File snapshot = new File(snapshots, name);
        File window = new File(snapshot, "window/cpu.pb.gz");
        String raw = pprof(go, directory, "-raw", window, check);
        long samples = 0;
        for (Matcher sample = SAMPLE.matcher(raw); sample.find();) samples += Long.parseLong(sample.group(1));
        check.equal(CollapsedStacks.total(new File(snapshot, "window/cpu.collapsed"), check), samples,
                "samples of snapshot " + name + "'s window in cpu.pb.gz (pprof -raw) and in cpu.collapsed");
        check.that(raw.contains("pid:[" + pid + "]"), "pprof -raw shows no pid:[" + pid + "] label in " + window);
        double windowSeconds = seconds(pprof(go, directory, "-top", window, check), window, check);
        double allSeconds = seconds(pprof(go, directory, "-top", new File(snapshot, "cpu.pb.gz"), check),
                new File(snapshot, "cpu.pb.gz"), check);
        check.that(windowSeconds > 0 && windowSeconds <= allSeconds, "pprof -top gives the window of " + name
                + " " + windowSeconds + " s, the whole profile " + allSeconds + " s");
    }

    private static String pprof(File go, File directory, String format, File profile, Check check) throws Exception {
        File output = new File(directory, "pprof");
        Files.createDirectories(output.toPath());
        JvmRun run = JvmRun.startCommand(output, Arrays.asList(go.getPath(), "tool", "pprof", format,
                profile.getPath()), Collections.emptyMap()).finish(TIMEOUT_SECONDS);
        if (run.status != 0) check.fail("go tool pprof " + format + " " + profile + ": " + run.describe());
        return run.stdout;
    }

    private static double seconds(String top, File profile, Check check) {
        Matcher duration = DURATION.matcher(top);
        if (!duration.find()) {
            check.fail("pprof -top shows no duration of " + profile + ":\n" + top);
            return -1;
        }
        double value = Double.parseDouble(duration.group(1));
        String unit = duration.group(2) == null ? "s" : duration.group(2);
        switch (unit) {
            case "ns": return value / 1e9;
            case "us": return value / 1e6;
            case "ms": return value / 1e3;
            case "mins": return value * 60;
            case "hrs": return value * 3600;
            default: return value;
        }
    }

    private static File onPath(String program) {
        String path = System.getenv("PATH");
        if (path == null) return null;
        for (String folder : path.split(File.pathSeparator)) {
            File candidate = new File(folder, program);
            if (candidate.canExecute()) return candidate;
        }
        return null;
    }
}
