package qelt.e2e;

import java.io.File;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/** go tool pprof on a snapshot's window: it reads the file, its samples, their labels and its duration. */
final class PprofTool {
    private PprofTool() {}

    private static final long TIMEOUT_SECONDS = 120;
    /** -raw's sample: its values, then its locations; its labels, key:[value], on the next line. */
    private static final Pattern SAMPLE = Pattern.compile(" +(\\d+) +\\d+: .*");
    /** -top's header: "Duration: 1.01s, Total samples = ..." */
    private static final Pattern DURATION = Pattern.compile("Duration: ([0-9.]+)(ns|us|ms|s|mins|hrs)?,");
    /** -raw's sample line: its values, the last one followed by a colon, then its locations. */
    private static final Pattern RAW_VALUES = Pattern.compile("\\s+(\\d+(?:\\s+\\d+)*): ?.*");
    private static final Pattern THREAD_LABEL = Pattern.compile("(?:^|\\s)thread:\\[([^\\]]*)\\]");

    /**
     * Reads snapshot/window/cpu.pb.gz of the target with this pid, pprof's output going to directory:
     * the samples of window/cpu.collapsed, each labelled with the pid, and the window's duration, as
     * its meta.properties gives it (pprof shows hundredths of a second).
     */
    static void readsWindow(File directory, File snapshot, String pid, double windowSeconds, Check check)
            throws Exception {
        File go = onPath("go");
        if (go == null) {
            System.out.println("schedule: go is not on the PATH; no window's cpu.pb.gz is read by pprof");
            return;
        }
        File window = new File(snapshot, "window/cpu.pb.gz");
        String raw = pprof(go, directory, "-raw", window, check);
        long samples = 0, labelled = 0;
        String[] lines = raw.split("\n");
        for (int i = 0; i < lines.length; i++) {
            Matcher sample = SAMPLE.matcher(lines[i]);
            if (!sample.matches()) continue;
            long count = Long.parseLong(sample.group(1));
            samples += count;
            if (i + 1 < lines.length && lines[i + 1].contains(" pid:[" + pid + "]")) labelled += count;
        }
        check.equal(CollapsedStacks.total(new File(snapshot, "window/cpu.collapsed"), check), samples,
                "samples of " + window + " (pprof -raw) and of window/cpu.collapsed");
        check.equal(samples, labelled, "samples of " + window + " labelled pid:[" + pid + "]");
        double seconds = seconds(pprof(go, directory, "-top", window, check), window, check);
        check.that(Math.abs(seconds - windowSeconds) <= 0.05, "pprof -top gives " + window + " " + seconds
                + " s, meta.properties " + windowSeconds + " s");
    }

    /**
     * The cpu nanoseconds of a cpu.pb.gz summed by their samples' thread label, pprof's output going to
     * directory; null, told, where go is not on the PATH.
     */
    static Map<String, Long> cpuByThread(File directory, File profile, Check check) throws Exception {
        Map<String, long[]> values = valuesByThread(directory, profile, Arrays.asList("cpu/nanoseconds"), check);
        if (values == null) {
            System.out.println("go is not on the PATH; " + profile + " is not read by pprof");
            return null;
        }
        Map<String, Long> sums = new TreeMap<>();
        for (Map.Entry<String, long[]> thread : values.entrySet()) sums.put(thread.getKey(), thread.getValue()[0]);
        return sums;
    }

    /**
     * The values of these sample types (as "samples", "cpu/nanoseconds") summed by each sample's thread
     * label, by pprof -raw of profile, its output going to directory; samples without the label go under "".
     * Null if go is not on the PATH.
     */
    static Map<String, long[]> valuesByThread(File directory, File profile, List<String> types, Check check)
            throws Exception {
        File go = onPath("go");
        if (go == null) return null;
        String[] lines = pprof(go, directory, "-raw", profile, check).split("\n");
        int header = Arrays.asList(lines).indexOf("Samples:") + 1;
        Map<String, long[]> byThread = new TreeMap<>();
        if (header == 0 || header >= lines.length) {
            check.fail("pprof -raw of " + profile + " shows no samples");
            return byThread;
        }
        int[] columns = columns(lines[header], types, check);
        String[] values = null;
        // The samples' lines are indented, each followed by its labels' lines; "Locations" ends them.
        for (int i = header + 1; i <= lines.length; i++) {
            String line = i < lines.length ? lines[i] : "";
            Matcher sample = RAW_VALUES.matcher(line);
            boolean ends = !line.startsWith(" ");
            if ((ends || sample.matches()) && values != null) {
                add(byThread, "", values, columns);
                values = null;
            }
            if (ends) break;
            if (sample.matches()) {
                values = sample.group(1).trim().split("\\s+");
                continue;
            }
            Matcher label = THREAD_LABEL.matcher(line);
            if (values != null && label.find()) {
                add(byThread, label.group(1), values, columns);
                values = null;
            }
        }
        return byThread;
    }

    private static void add(Map<String, long[]> byThread, String thread, String[] values, int[] columns) {
        long[] sums = byThread.computeIfAbsent(thread, t -> new long[columns.length]);
        for (int type = 0; type < columns.length; type++)
            if (columns[type] >= 0 && columns[type] < values.length)
                sums[type] += Long.parseLong(values[columns[type]]);
    }

    /**
     * Where each type is among the header's "samples/count[dflt] cpu/nanoseconds"; a type given with its
     * unit ("cpu/nanoseconds") is found only with that unit.
     */
    private static int[] columns(String header, List<String> types, Check check) {
        List<String> names = new ArrayList<>();
        List<String> withUnits = new ArrayList<>();
        for (String type : header.trim().split("\\s+")) {
            String plain = type.replace("[dflt]", "");
            withUnits.add(plain);
            names.add(plain.split("/")[0]);
        }
        int[] columns = new int[types.size()];
        for (int type = 0; type < columns.length; type++) {
            String wanted = types.get(type);
            columns[type] = (wanted.contains("/") ? withUnits : names).indexOf(wanted);
            if (columns[type] < 0) check.fail("pprof -raw shows no sample type " + types.get(type) + ": " + header);
        }
        return columns;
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
