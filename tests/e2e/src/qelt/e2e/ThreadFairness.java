package qelt.e2e;

import java.io.File;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;

/**
 * A thousand busy threads on a few cores under 0,10,1: every thread that runs is sampled, and threads
 * given the same CPU time get the same share of samples, whatever their place among the others (a
 * thread waiting for a core is not sampled, and the sampler waits for none). The JVM is kept to a few of the machine's cores
 * (taskset, from util-linux), as on a machine that many cores the kernel leaves some of a thousand
 * spinning threads without any CPU for seconds, agent or not.
 */
final class ThreadFairness {
    private ThreadFairness() {}

    private static final int THREADS = 1000;
    private static final long WINDOW_MS = 12000;
    private static final String BUSY = "qelt.examples.ManyThreads.busy(";
    private static final int CORES = 6;
    private static final long MIN_CPU_MS = 40;

    static void run(Setup setup, Check check) throws Exception {
        File directory = new File(setup.work, "run");
        Files.createDirectories(directory.toPath());
        Cleanup.empty(directory);
        List<String> command = new ArrayList<>(
                Arrays.asList("taskset", "-c", BusyCores.first(CORES), setup.java));
        command.addAll(JvmRun.agent(setup, "0,10,1"));
        command.addAll(Arrays.asList("-cp", setup.examples, "qelt.examples.ManyThreads", String.valueOf(THREADS),
                String.valueOf(WINDOW_MS)));
        JvmRun run = JvmRun.startCommand(directory, command, Collections.singletonMap("QUARNEL_HOST_STATS", "1"))
                .finish(JvmRun.TIMEOUT_SECONDS);
        if (!Scenarios.ranCleanly(run, 0, check)) return;
        CpuReport cpu = CpuReport.parse(Scenarios.text(run, "cpu.txt", check));
        check.addAll(cpu.problems);
        Map<String, Long> cpuMillis = cpuMillis(run.stdout);
        check.equal(THREADS, cpuMillis.size(), "threads that told their CPU time");
        // The kernel does not share the cores evenly among a thousand spinning threads (some get
        // none for seconds, agent or not): shares are judged among the threads it gave about the
        // usual CPU time, the median of those that ran, and every thread that ran is sampled.
        long[] ran = cpuMillis.values().stream().mapToLong(Long::longValue).filter(ms -> ms >= MIN_CPU_MS)
                .sorted().toArray();
        long usual = ran.length == 0 ? 0 : ran[ran.length / 2];
        long[] samples = new long[THREADS];
        int rated = 0, unsampled = 0;
        for (Map.Entry<String, Long> thread : cpuMillis.entrySet()) {
            long busy = busySamples(cpu.thread(thread.getKey()));
            if (busy == 0 && thread.getValue() >= MIN_CPU_MS) unsampled++;
            if (thread.getValue() * 4 >= usual * 3 && thread.getValue() * 4 <= usual * 5) samples[rated++] = busy;
        }
        long[] sorted = Arrays.copyOf(samples, rated);
        Arrays.sort(sorted);
        double mean = Arrays.stream(sorted).average().orElse(0);
        long outside = Arrays.stream(sorted).filter(n -> n * 2 < mean || n > mean * 2).count();
        String spread = rated == 0 ? "no thread ran" : String.format(
                "samples of the %d threads given %d ms of CPU, give or take a quarter: least %d, mean %.1f, most %d;"
                        + " %d outside half to twice the mean",
                rated, usual, sorted[0], mean, sorted[rated - 1], outside);
        System.out.println(spread + "; " + run.stdout.split("\n")[0] + "; " + RealPrograms.walkStats(run));
        check.that(rated >= 20, "only " + rated + " threads were given about the usual CPU time");
        check.equal(0, unsampled, "threads given " + MIN_CPU_MS + " ms of CPU or more and never sampled");
        // With about ten samples a thread, a fair share still leaves the odd thread a little beyond
        // the factor of two by chance; an unfair sampler (one that favours threads by their place,
        // their start or their state) puts many there.
        check.that(rated > 0 && outside * 100 <= rated, "samples not shared fairly: " + spread);
    }

    /** ManyThreads prints "thread NAME runnable MS cpu MS" for each thread. */
    private static Map<String, Long> cpuMillis(String stdout) {
        Map<String, Long> millis = new TreeMap<>();
        for (String line : stdout.split("\n")) {
            String[] fields = line.trim().split(" ");
            if (fields.length == 6 && fields[0].equals("thread") && fields[4].equals("cpu"))
                millis.put(fields[1], Long.parseLong(fields[5]));
        }
        return millis;
    }

    private static long busySamples(CpuReport.ThreadBlock block) {
        if (block == null) return 0;
        for (CpuReport.Bill bill : block.bills.values()) if (bill.method.startsWith(BUSY)) return bill.count;
        return 0;
    }
}
