package qelt.e2e;

import java.io.File;
import java.util.List;

/**
 * The soak: {@link SoakProgram} with every feature on for a bounded time.
 * No crash, every report fetched on the way parses with its invariants, and
 * the resident memory levels off: the agent's memory follows the live
 * objects, whose number the program keeps steady, so the peak of the second
 * half may lie above that of the first only by a margin.
 */
final class Soak {
    private Soak() {}

    /**
     * The Java heap is fixed and touched at start, so that its growth is not taken for the agent's; and
     * small, so that dead objects not yet collected, which the agent still records, reach their ceiling
     * early. The filters keep the JDK's methods out of the call trees: the fetching thread's tree, mostly
     * parsing in JDK code, would be most of the sampling report, and parsing that under heap tracking
     * (every allocation recorded with its trace) takes seconds.
     */
    private static final String[] JVM_OPTIONS = {"-Xms64m", "-Xmx64m", "-XX:+AlwaysPreTouch",
        "-Dqelt.trace.filters=__M__java.,__M__jdk.,__M__sun."};
    private static final long SAMPLE_INTERVAL_MS = 500;
    private static final long MIN_ROUNDS = 10;
    /** Room for the JVM's own slow growth (compiled code, metadata) and for malloc keeping freed memory. */
    private static final long MARGIN_KB = 48 * 1024;
    private static final double MARGIN_SHARE = 0.15;

    static void run(Setup setup, Check check) throws Exception {
        JvmRun.Launch launch = new JvmRun.Launch(JvmRun.agent(setup, "7,10,1", JVM_OPTIONS),
                SoakProgram.class.getName(), Long.toString(setup.seconds));
        launch.classPath = System.getProperty("java.class.path");
        JvmRun.Started started = JvmRun.start(setup, new File(setup.work, "soak"), launch);
        ResidentMemory memory = ResidentMemory.watch(started.process, SAMPLE_INTERVAL_MS);
        JvmRun run;
        try {
            run = started.finish(setup.seconds + JvmRun.TIMEOUT_SECONDS);
        } finally {
            memory.stop();
        }
        List<ResidentMemory.Sample> samples = memory.samples();
        if (!Scenarios.ranCleanly(run, 0, check)) return;
        long briefThreads = checkFetches(run, check);
        checkMemory(samples, setup.seconds * 1000L, check);
        CpuReport cpu = CpuReport.parse(Scenarios.text(run, "cpu.txt", check));
        check.addAll(cpu.problems);
        long briefInReport = cpu.threads.stream().filter(thread -> thread.name.startsWith("brief-")).count();
        check.equal(briefThreads, briefInReport, "brief threads, all ended, in cpu.txt");
        HeapReport heap = HeapReport.parse(Scenarios.text(run, "heap.txt", check));
        check.addAll(heap.problems);
    }

    /** The program's "soak:" lines, the counts first, then any problem; gives the brief threads started. */
    private static long checkFetches(JvmRun run, Check check) {
        String counts = null;
        for (String line : run.stdout.split("\n")) {
            if (line.startsWith("soak: problem: ")) check.fail(line);
            else if (line.startsWith("soak: rounds=")) counts = line;
        }
        if (counts == null) {
            check.fail("the soak program gave no counts: " + run.describe());
            return -1;
        }
        System.out.println(counts);
        long rounds = count(counts, "rounds"), fewItems = count(counts, "fewItems");
        check.that(rounds >= MIN_ROUNDS, "only " + rounds + " rounds of fetches");
        check.equal(0L, fewItems, "rounds whose histogram held fewer items than the rings");
        return count(counts, "briefThreads");
    }

    /** The number after "name=" in the line. */
    private static long count(String line, String name) {
        for (String field : line.split(" ")) {
            if (field.startsWith(name + "=")) return Long.parseLong(field.substring(name.length() + 1));
        }
        throw new IllegalArgumentException("no " + name + " in " + line);
    }

    private static void checkMemory(List<ResidentMemory.Sample> samples, long soakMillis, Check check) {
        long half = soakMillis / 2;
        long first = ResidentMemory.peak(samples, 0, half);
        long second = ResidentMemory.peak(samples, half, soakMillis);
        System.out.println("soak: resident peak " + first / 1024 + " MB in the first half, " + second / 1024
                + " MB in the second, " + samples.size() + " readings");
        StringBuilder timeline = new StringBuilder("soak: resident MB every 10 s:");
        for (long at = 0; at < soakMillis; at += 10_000)
            timeline.append(' ').append(ResidentMemory.peak(samples, at, at + 10_000) / 1024);
        System.out.println(timeline);
        if (first == 0 || second == 0) {
            check.fail("too few readings of the resident memory: " + samples.size());
            return;
        }
        long allowed = first + Math.max(MARGIN_KB, (long) (first * MARGIN_SHARE));
        check.that(second <= allowed, "the resident memory grew from " + first / 1024 + " MB to " + second / 1024
                + " MB, more than the margin to " + allowed / 1024 + " MB");
    }
}
