package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.text.ParseException;
import java.text.SimpleDateFormat;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.TreeSet;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * A snapshot a second (qelt.trace.interval=1) under out/snapshots/, each folder named by its time and
 * holding the cumulative reports and the window since the snapshot before. With all kept the windows
 * add up to the last snapshot's total; with keep=2 only the two newest are left; pprof reads a window.
 * The test watches the folder while the target runs and tells it to finish after the fourth snapshot.
 */
final class ScheduledSnapshots {
    private ScheduledSnapshots() {}

    private static final int SNAPSHOTS = 4;
    private static final long WAIT_MILLIS = 120_000;
    private static final long POLL_MILLIS = 50;
    private static final Pattern NAME = Pattern.compile("(\\d{8}-\\d{6})(-\\d+)?");

    /** What a run left in snapshots/, and every folder the test saw there while it ran. */
    private static final class Observed {
        final File snapshots;
        final String pid;
        final TreeSet<String> seen = new TreeSet<>();
        List<String> left = new ArrayList<>();

        Observed(File snapshots, String pid) {
            this.snapshots = snapshots;
            this.pid = pid;
        }
    }

    static void run(Setup setup, Check check) throws Exception {
        Observed all = observe(setup, 1000, check);
        if (all != null) {
            check.that(all.left.containsAll(all.seen), "with keep=1000 snapshots were removed: saw " + all.seen
                    + ", left " + all.left);
            windowsAddUp(all, check);
            File runDirectory = all.snapshots.getParentFile().getParentFile();
            PprofTool.readsWindow(runDirectory, all.snapshots, all.left.get(all.left.size() - 1), all.pid, check);
        }
        Observed two = observe(setup, 2, check);
        if (two != null) {
            TreeSet<String> made = new TreeSet<>(two.seen);
            made.addAll(two.left);
            check.equal(new ArrayList<>(made).subList(made.size() - 2, made.size()), two.left,
                    "the snapshots keep=2 leaves, of " + made);
        }
    }

    /** Runs the target until SNAPSHOTS snapshots were seen; null when it did not get so far. */
    private static Observed observe(Setup setup, int keep, Check check) throws Exception {
        long begin = System.currentTimeMillis();
        File directory = new File(setup.work, "keep-" + keep);
        try (TargetJvm target = TargetJvm.start(setup, directory, JvmRun.agent(setup, "0,10,1",
                "-Dqelt.trace.interval=1", "-Dqelt.trace.keep=" + keep))) {
            Observed observed = new Observed(new File(target.directory, "reports/snapshots"), target.pid());
            long deadline = begin + WAIT_MILLIS;
            while (observed.seen.size() < SNAPSHOTS && System.currentTimeMillis() < deadline && target.running()) {
                observed.seen.addAll(folders(observed.snapshots));
                Thread.sleep(POLL_MILLIS);
            }
            JvmRun run = target.finish();
            if (Scenarios.ranCleanly(run, 0, check))
                check.equal(AttachScenarios.output(0), run.stdout, "program output with keep=" + keep);
            if (observed.seen.size() < SNAPSHOTS) {
                check.fail("keep=" + keep + ": " + observed.seen.size() + " snapshots in " + WAIT_MILLIS + " ms");
                return null;
            }
            observed.left = folders(observed.snapshots);
            check.that(observed.left.size() <= keep, "keep=" + keep + " left " + observed.left);
            TreeSet<String> named = new TreeSet<>(observed.seen);
            named.addAll(observed.left);
            for (String name : named) checkName(name, begin, System.currentTimeMillis(), check);
            return observed.left.isEmpty() ? null : observed;
        }
    }

    /** yyyyMMdd-HHmmss, maybe with a suffix; the time is that of the run. */
    private static void checkName(String name, long begin, long end, Check check) {
        Matcher matcher = NAME.matcher(name);
        if (!matcher.matches()) {
            check.fail("a snapshot folder is named " + name);
            return;
        }
        SimpleDateFormat format = new SimpleDateFormat("yyyyMMdd-HHmmss");
        format.setLenient(false);
        try {
            long taken = format.parse(matcher.group(1)).getTime();
            check.that(taken >= begin / 1000 * 1000 && taken <= end,
                    "snapshot " + name + " is not named by a time of the run");
        } catch (ParseException notATime) {
            check.fail("a snapshot folder is named " + name + ", not by its time");
        }
    }

    /**
     * The windows are the differences of cumulative trees: with all kept they add up to the last
     * snapshot's cumulative samples, give or take the samples of one second.
     */
    private static void windowsAddUp(Observed observed, Check check) throws IOException {
        long windows = 0, largest = 0;
        for (String name : observed.left) {
            long window = CollapsedStacks.total(new File(observed.snapshots, name + "/window/cpu.collapsed"), check);
            check.that(window > 0, "the window of snapshot " + name + " has no samples");
            windows += window;
            largest = Math.max(largest, window);
        }
        String last = observed.left.get(observed.left.size() - 1);
        long total = CollapsedStacks.total(new File(observed.snapshots, last + "/cpu.collapsed"), check);
        check.that(Math.abs(windows - total) <= largest, "the windows of " + observed.left + " hold " + windows
                + " samples, the last snapshot " + total + " (a window holds up to " + largest + ")");
    }

    private static List<String> folders(File snapshots) {
        String[] names = snapshots.list((folder, name) -> new File(folder, name).isDirectory());
        List<String> sorted = new ArrayList<>();
        if (names != null) sorted.addAll(Arrays.asList(names));
        sorted.sort(null);
        return sorted;
    }
}
