package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.io.StringReader;
import java.text.ParseException;
import java.text.SimpleDateFormat;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Properties;
import java.util.TreeSet;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * A snapshot a second (qelt.trace.interval=1) under out/snapshots/, each folder named by its time and
 * holding the cumulative reports and the window since the snapshot before. With all kept the windows
 * tile the profile; with keep=2 only the two newest are left; pprof reads a window.
 * The test watches the folder while the target runs and tells it to finish after the fourth snapshot.
 * Each snapshot is due at the start plus a whole number of seconds, and is taken within a quarter of a
 * second of it unless its meta.properties says it was late; due times it skipped are counted in the next.
 */
final class ScheduledSnapshots {
    private ScheduledSnapshots() {}

    private static final int SNAPSHOTS = 4;
    private static final long WAIT_MILLIS = 120_000;
    private static final long POLL_MILLIS = 50;
    /** The frame of every stack of the target's workers. */
    private static final String WORK = "qelt.examples.AttachTarget.work";
    /** Where samples() puts the workers' samples and all. */
    private static final int OF_WORKERS = 0, OF_ALL = 1;
    private static final long INTERVAL_MILLIS = 1000;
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
            windowsTile(all, check);
            keepToTheirDueTimes(all, check);
            File last = new File(all.snapshots, all.left.get(all.left.size() - 1));
            Properties meta = meta(last, check);
            double seconds = (Long.parseLong(meta.getProperty("window.end.millis", "0"))
                    - Long.parseLong(meta.getProperty("window.start.millis", "0"))) / 1000.0;
            PprofTool.readsWindow(all.snapshots.getParentFile().getParentFile(), last, all.pid, seconds, check);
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
     * The windows tile the profile: each spans the time from the snapshot before on (from the start for
     * the first), and holds its snapshot's samples less the one's before. That holds exactly for the
     * workers' stacks; for all stacks within the samples of a second, since a thread's call tree starts
     * afresh when its outermost frame changes (main's, from the launcher to the program's main), and a
     * cumulative snapshot then no longer has what a window counted before. (Stacks are not compared
     * line by line: a method's name takes its signature where an overload of it is there too.)
     */
    private static void windowsTile(Observed observed, Check check) throws IOException {
        long[] before = {0, 0}, last = before;
        long windows = 0;
        String windowEnd = null;
        Properties meta = new Properties();
        for (String name : observed.left) {
            File snapshot = new File(observed.snapshots, name);
            long[] window = samples(new File(snapshot, "window/cpu.collapsed"), check);
            last = samples(new File(snapshot, "cpu.collapsed"), check);
            check.that(window[OF_WORKERS] > 0 && window[OF_WORKERS] == last[OF_WORKERS] - before[OF_WORKERS],
                    "the window of snapshot " + name + " holds " + window[OF_WORKERS] + " samples of the workers,"
                            + " the snapshot " + last[OF_WORKERS] + " and the one before " + before[OF_WORKERS]);
            windows += window[OF_ALL];
            meta = meta(snapshot, check);
            String start = windowEnd != null ? windowEnd : meta.getProperty("start.millis");
            check.equal(String.valueOf(start), String.valueOf(meta.getProperty("window.start.millis")),
                    "the window of snapshot " + name + " begins where the one before ended");
            windowEnd = meta.getProperty("window.end.millis");
            before = last;
        }
        long millis = Long.parseLong(meta.getProperty("window.end.millis", "0"))
                - Long.parseLong(meta.getProperty("start.millis", "0"));
        long perSecond = millis > 0 ? last[OF_ALL] * 1000 / millis : 0;
        check.that(Math.abs(windows - last[OF_ALL]) <= perSecond, "the windows hold " + windows + " samples, the"
                + " last snapshot " + last[OF_ALL] + ": more than a second's samples, " + perSecond + ", apart");
    }

    /**
     * Each snapshot says its due time, the start plus k intervals, k rising by one more than the due times
     * it says it skipped; it was taken at its due time within a quarter of the interval, or says how late
     * it was, by no more than half the interval. A loaded machine may make some late: the marks are
     * checked, not the absence of lateness.
     */
    private static void keepToTheirDueTimes(Observed observed, Check check) throws IOException {
        long previous = 0;
        for (String name : observed.left) {
            Properties meta = meta(new File(observed.snapshots, name), check);
            long start = Long.parseLong(meta.getProperty("start.millis", "-1"));
            long taken = Long.parseLong(meta.getProperty("window.end.millis", "-1"));
            String due = meta.getProperty("snapshot.due.millis");
            if (due == null) {
                check.fail("snapshot " + name + " says no due time: " + meta);
                return;
            }
            long sinceStart = Long.parseLong(due) - start;
            long k = sinceStart / INTERVAL_MILLIS;
            check.that(k >= 1 && sinceStart % INTERVAL_MILLIS == 0, "snapshot " + name + " is due " + sinceStart
                    + " ms after the start, not a whole number of intervals");
            check.equal(String.valueOf(INTERVAL_MILLIS), meta.getProperty("snapshot.interval.millis"),
                    "the interval snapshot " + name + " says");
            long skipped = Long.parseLong(meta.getProperty("snapshot.skipped", "0"));
            check.equal(previous + 1 + skipped, k, "the due time of snapshot " + name + " after " + previous
                    + " with " + skipped + " skipped");
            long late = taken - Long.parseLong(due);
            String saidLate = meta.getProperty("snapshot.late.millis");
            if (saidLate != null) {
                check.that(String.valueOf(late).equals(saidLate) && late <= INTERVAL_MILLIS / 2,
                        "snapshot " + name + " taken " + late + " ms after its due time says it was " + saidLate
                                + " ms late");
            } else {
                check.that(late >= 0 && late <= INTERVAL_MILLIS / 4, "snapshot " + name + " was taken " + late
                        + " ms after its due time and does not say it was late");
            }
            previous = k;
        }
    }

    /** The samples of the workers' stacks and of all stacks in a cpu.collapsed. */
    private static long[] samples(File collapsed, Check check) throws IOException {
        return new long[] {CollapsedStacks.total(collapsed, WORK, check), CollapsedStacks.total(collapsed, check)};
    }

    private static Properties meta(File snapshot, Check check) throws IOException {
        Properties meta = new Properties();
        meta.load(new StringReader(AttachScenarios.report(snapshot, "meta.properties", check)));
        return meta;
    }

    static List<String> folders(File snapshots) {
        String[] names = snapshots.list((folder, name) -> new File(folder, name).isDirectory());
        List<String> sorted = new ArrayList<>();
        if (names != null) sorted.addAll(Arrays.asList(names));
        sorted.sort(null);
        return sorted;
    }
}
