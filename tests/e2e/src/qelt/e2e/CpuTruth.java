package qelt.e2e;

import java.io.File;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The CPU samples against each thread's own CPU clock, under 0,10,1 on a busy machine: the JVM and as
 * many spinning processes as it has cores share a few cores, so that its threads wait for a core now
 * and then. The example CpuTruth runs each mode (threads in the JVM's intrinsic stubs, threads that
 * work in short bursts between parks, a recursion deeper than a walk goes) and prints every worker's
 * CPU time by its clock. The samples must follow that time: about one a CPU millisecond, each thread's
 * share of the samples its share of the CPU, next to none in a wait, pprof's CPU time the clock's, and
 * a deep stack's samples in the thread's own call tree. With --report-only the figures are printed and
 * the targets left unchecked; --mode runs one mode alone.
 */
final class CpuTruth {
    private CpuTruth() {}

    private static final String PROGRAM = "qelt.examples.CpuTruth";
    private static final Map<String, List<String>> WORKERS = new LinkedHashMap<>();
    static {
        WORKERS.put("stubs", Arrays.asList("sha", "crc", "copy", "plain"));
        WORKERS.put("bursty", Arrays.asList("burst-0", "burst-1", "burst-2", "burst-3", "spin"));
        WORKERS.put("deep", Arrays.asList("deep", "plain"));
    }
    private static final long SECONDS = 8;
    private static final int CORES = 4;
    /** Start-up, the reports at exit and a slow machine's margin. */
    private static final long SLACK_SECONDS = 120;

    private static final double MIN_SAMPLES_PER_CPU_MS = 0.95;
    private static final double MAX_SHARE_POINTS = 2.0;
    private static final double MAX_IDLE_PERCENT = 0.5;
    private static final double MAX_PPROF_ERROR = 0.10;
    private static final double MIN_IN_TREE = 0.99;

    private static final String RECURSION_ENTRY = PROGRAM + ".deepWork(";
    private static final String RECURSION_BOTTOM = PROGRAM + ".deepSpin(";

    static void run(Setup setup, Check check) throws Exception {
        List<String> modes = new ArrayList<>(WORKERS.keySet());
        if (setup.mode != null) {
            if (!WORKERS.containsKey(setup.mode))
                throw new IllegalArgumentException("--mode is one of " + WORKERS.keySet() + ", not " + setup.mode);
            modes = Collections.singletonList(setup.mode);
        }
        // The last cores: the other scenario that pins its JVM takes the first.
        String cores = BusyCores.last(CORES);
        int unmet = 0;
        for (String mode : modes) {
            Check targets = new Check();
            measure(setup, mode, cores, check, targets);
            if (setup.reportOnly) {
                for (String failure : targets.failures()) System.out.println("  not met: " + failure);
                unmet += targets.failures().size();
            } else {
                check.addAll(targets.failures());
            }
        }
        if (setup.reportOnly) System.out.println("cpu-truth: " + unmet + " targets not met (report only)");
    }

    /** One mode's run: what keeps it from being measured goes to check, the targets to targets. */
    private static void measure(Setup setup, String mode, String cores, Check check, Check targets)
            throws Exception {
        JvmRun run = runMode(setup, mode, cores, check);
        if (run == null) return;
        if (!Crashes.ranCleanly(run, 0)) {
            check.fail(mode + ": the run did not end cleanly: " + run.describe());
            return;
        }
        Map<String, Double> cpuMillis = cpuMillis(run.stdout);
        for (String worker : WORKERS.get(mode))
            check.that(cpuMillis.containsKey(worker), mode + ": thread " + worker + " did not tell its CPU time");
        check.that(run.stdout.contains("cpu truth done\n"), mode + ": the program did not finish: " + run.stdout);
        CpuReport cpu = CpuReport.parse(Scenarios.text(run, "cpu.txt", check));
        for (String problem : cpu.problems) check.fail(mode + ": cpu.txt: " + problem);
        for (String worker : cpuMillis.keySet())
            check.that(cpu.thread(worker) != null, mode + ": no Thread block of " + worker + " in cpu.txt");
        Map<String, long[]> pprof = PprofTool.valuesByThread(run.directory, run.report("cpu.pb.gz"),
                Arrays.asList("samples", "cpu/nanoseconds"), check);
        TruthTable table = new TruthTable(cpuMillis, cpu, pprof);
        HostStats host = HostStats.parse(run.stderr);
        check.that(host.printed, mode + ": the host printed no statistics though QUARNEL_HOST_STATS=1");

        System.out.printf("%ncpu-truth %s, %d s on %s, the JVM and a spinner a core on cores %s%n", mode,
                SECONDS, setup.java, cores);
        System.out.print(table.render());
        if (pprof == null) System.out.println("go is not on the PATH: cpu.pb.gz not read, its targets not checked");
        System.out.println("host walks: " + host.describe());
        checkTargets(mode, table, millisByThread(run.stdout, "park-cpu-ms"), targets);
        if (mode.equals("deep")) checkRecursion(cpu.thread("deep"), table, targets);
    }

    /** Runs the mode's program pinned beside the spinners; null (and a failure) if it had to be killed. */
    private static JvmRun runMode(Setup setup, String mode, String cores, Check check) throws Exception {
        File directory = new File(setup.work, mode);
        Files.createDirectories(directory.toPath());
        Cleanup.empty(directory);
        List<String> command = new ArrayList<>(Arrays.asList("taskset", "-c", cores, setup.java));
        command.addAll(JvmRun.agent(setup, "0,10,1"));
        command.addAll(Arrays.asList("-cp", setup.examples, PROGRAM, mode, Long.toString(SECONDS)));
        long timeout = SECONDS + SLACK_SECONDS;
        try (BusyCores spinners = BusyCores.start(cores, timeout + 10)) {
            JvmRun run = JvmRun.startCommand(directory, command, Collections.singletonMap("QUARNEL_HOST_STATS", "1"))
                    .finish(timeout);
            check.equal((long) cores.split(",").length, spinners.running(),
                    mode + ": spinners still running at the JVM's end (the cores were less busy than meant)");
            return run;
        } catch (JvmRun.TimedOut hung) {
            check.fail(mode + ": " + hung.getMessage());
            return null;
        }
    }

    private static void checkTargets(String mode, TruthTable table, Map<String, Double> parkMillis, Check targets) {
        double cpu = table.workersCpuMillis();
        long samples = table.workersSamples();
        targets.that(samples >= MIN_SAMPLES_PER_CPU_MS * cpu, String.format(
                "%s: the workers have %d samples for %.0f CPU ms (%.1f%%), not %.0f%% or more", mode, samples, cpu,
                cpu > 0 ? 100 * samples / cpu : 0, 100 * MIN_SAMPLES_PER_CPU_MS));
        for (TruthTable.Row row : table.rows) {
            double points = table.sampleShare(row) - table.cpuShare(row);
            targets.that(Math.abs(points) <= MAX_SHARE_POINTS, String.format(
                    "%s: %s has %.2f%% of the samples and %.2f%% of the CPU, %+.2f points, beyond %.0f", mode,
                    row.thread, table.sampleShare(row), table.cpuShare(row), points, MAX_SHARE_POINTS));
            if (table.pprofRead)
                targets.that(Math.abs(row.pprofError()) <= MAX_PPROF_ERROR, String.format(
                        "%s: cpu.pb.gz gives %s %d CPU ms, its clock %.0f ms: %+.1f%%, beyond %.0f%%", mode,
                        row.thread, row.pprofMillis, row.cpuMillis, 100 * row.pprofError(), 100 * MAX_PPROF_ERROR));
        }
        // Parking costs CPU of its own (the JVM's park and the futex calls, a few percent of a thread that
        // parks every 0.3 ms, by its clock): only samples in waits beyond that CPU are charged wrongly.
        double parkCpu = parkMillis.values().stream().mapToDouble(Double::doubleValue).sum();
        double beyond = Math.max(0, table.allIdleSamples - parkCpu);
        double beyondPercent = table.allSamples > 0 ? 100 * beyond / table.allSamples : 0;
        if (parkCpu > 0) System.out.printf("%s: the threads' clocks give %.0f CPU ms inside their parks%n", mode, parkCpu);
        targets.that(beyondPercent <= MAX_IDLE_PERCENT, String.format(
                "%s: %d of all %d samples in park, wait, accept, epoll or sleep frames, %.0f beyond the %.0f CPU ms"
                        + " the threads' clocks gave inside their parks (%.2f%%), over %.1f%%", mode,
                table.allIdleSamples, table.allSamples, beyond, parkCpu, beyondPercent, MAX_IDLE_PERCENT));
    }

    /**
     * The recursion's samples are those of the method it spins in at the bottom; in the thread's call
     * tree are those of them under the method that starts the recursion, their stack whole from the
     * thread's start. A tree rooted inside the recursion holds stacks cut short: it is not the thread's.
     */
    private static void checkRecursion(CpuReport.ThreadBlock deep, TruthTable table, Check targets) {
        if (deep == null) return;
        CpuReport.Bill bottom = null;
        for (CpuReport.Bill bill : deep.bills.values()) if (bill.method.startsWith(RECURSION_BOTTOM)) bottom = bill;
        long recursion = bottom == null ? 0 : bottom.count;
        long inTree = deep.root == null ? 0 : countUnder(deep.root, false);
        String root = deep.root == null ? "none" : deep.root.method + " with " + deep.root.count + " samples";
        System.out.printf("deep: %d samples of the recursion (in %s), %d of them (%.1f%%) in the thread's tree under"
                + " %s; its tree's root %s%n", recursion, bottom == null ? RECURSION_BOTTOM + "...)" : bottom.method,
                inTree, recursion > 0 ? 100.0 * inTree / recursion : 0, RECURSION_ENTRY + "...)", root);
        targets.that(inTree >= MIN_IN_TREE * recursion && recursion > 0, String.format(
                "deep: %d of the recursion's %d samples (%.1f%%) in the thread's call tree, not %.0f%% or more;"
                        + " the tree's root is %s", inTree, recursion, recursion > 0 ? 100.0 * inTree / recursion : 0,
                100 * MIN_IN_TREE, root));
        for (TruthTable.Row row : table.rows) {
            if (!row.thread.equals("deep")) continue;
            targets.that(row.samples >= MIN_SAMPLES_PER_CPU_MS * row.cpuMillis, String.format(
                    "deep: the recursion has %d samples for %.0f CPU ms (%.1f%%), not %.0f%% or more", row.samples,
                    row.cpuMillis, 100 * row.samplesPerMilli(), 100 * MIN_SAMPLES_PER_CPU_MS));
        }
    }

    /** The samples of the recursion's bottom in this subtree, counting only those below its entry. */
    private static long countUnder(CpuReport.Node node, boolean belowEntry) {
        boolean below = belowEntry || node.method.startsWith(RECURSION_ENTRY);
        if (below && node.method.startsWith(RECURSION_BOTTOM)) return node.count;
        long count = 0;
        for (CpuReport.Node child : node.children) count += countUnder(child, below);
        return count;
    }

    /** The program prints "cpu-ms NAME MILLISECONDS" for each worker. */
    static Map<String, Double> cpuMillis(String stdout) {
        return millisByThread(stdout, "cpu-ms");
    }

    /** The program's lines "TAG NAME MILLISECONDS", by name. */
    private static Map<String, Double> millisByThread(String stdout, String tag) {
        Map<String, Double> millis = new LinkedHashMap<>();
        for (String line : stdout.split("\n")) {
            String[] fields = line.trim().split(" ");
            if (fields.length != 3 || !fields[0].equals(tag)) continue;
            try {
                millis.put(fields[1], Double.parseDouble(fields[2]));
            } catch (NumberFormatException notANumber) {
                // not the program's line: the check of each worker's line tells
            }
        }
        return millis;
    }
}
