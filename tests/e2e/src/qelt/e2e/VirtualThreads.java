package qelt.e2e;

import java.io.File;
import java.util.Collections;
import java.util.HashMap;
import java.util.Map;

/**
 * Virtual threads (Java 21 and later) under 0,10,1 and 2,10,0: the run ends
 * cleanly with its reports, and no thread that only waits is charged as CPU:
 * neither the JDK's unblocker, blocked in native code, nor a parked thread.
 * Parking itself costs CPU (JDK 25's delay scheduler spends much of its time
 * arming timed parks), so samples in park are bounded by each thread's own
 * clock, not by a share: a thread charged while it sat parked through the
 * idle end has more samples than CPU milliseconds. The times against a run
 * without the agent are printed, not asserted.
 */
final class VirtualThreads {
    private VirtualThreads() {}

    static final int SKIPPED = 77;
    private static final String MAIN = VirtualLoad.class.getName();
    private static final String UNBLOCKER = "VirtualThread-unblocker";
    private static final String PARK = "jdk.internal.misc.Unsafe.park(";
    private static final String UNBLOCK_WAIT = "java.lang.VirtualThread.takeVirtualThreadListToUnblock(";

    static void run(Setup setup, Check check) throws Exception {
        String[][] runs = {{"0,10,1", "50000"}, {"2,10,0", "20000"}};
        for (String[] options : runs) {
            JvmRun.Launch plain = launch(Collections.emptyList(), options[1]);
            JvmRun reference = JvmRun.start(setup, new File(setup.work, "plain-" + options[1]), plain)
                    .finish(JvmRun.TIMEOUT_SECONDS);
            if (reference.status == VirtualLoad.NO_VIRTUAL_THREADS) {
                System.out.println("virtual-threads: skipped: " + reference.stdout.trim());
                System.exit(SKIPPED);
            }
            if (!Crashes.ranCleanly(reference, 0)) {
                check.fail("without the agent: " + reference.describe());
                return;
            }
            once(setup, check, options[0], options[1], reference.millis);
        }
    }

    private static JvmRun.Launch launch(java.util.List<String> jvmOptions, String threads) {
        JvmRun.Launch launch = new JvmRun.Launch(jvmOptions, MAIN, threads);
        launch.classPath = System.getProperty("java.class.path");
        return launch;
    }

    private static void once(Setup setup, Check check, String options, String threads, long plainMillis)
            throws Exception {
        String which = options + ": ";
        JvmRun run = JvmRun.start(setup, new File(setup.work, "run-" + options.replace(',', '_')),
                launch(JvmRun.agent(setup, options), threads)).finish(JvmRun.TIMEOUT_SECONDS);
        System.out.printf("%s%s virtual threads: %d ms with the agent, %d ms without%n", which, threads,
                run.millis, plainMillis);
        if (!Crashes.ranCleanly(run, 0)) {
            check.fail(which + "did not end cleanly: " + run.describe());
            return;
        }
        check.equal("virtual done " + threads + " true\n", run.stdout, which + "program output");
        String report = options.startsWith("0") ? "cpu.txt" : "heap.txt";
        check.that(run.report(report).isFile() && run.report("meta.properties").isFile(), which + "no " + report);
        if (!options.startsWith("0")) {
            HeapReport heap = HeapReport.parse(JvmRun.read(run.report("heap.txt")));
            check.addAll(heap.problems);
            return;
        }
        CpuReport cpu = CpuReport.parse(JvmRun.read(run.report("cpu.txt")));
        check.addAll(cpu.problems);
        long all = 0, park = 0, unblockWait = 0;
        for (CpuReport.Bill bill : cpu.allMethods.values()) {
            all += bill.direct;
            if (bill.method.startsWith(PARK)) park += bill.direct;
            if (bill.method.startsWith(UNBLOCK_WAIT)) unblockWait += bill.direct;
        }
        Map<String, Long> clocks = cpuMillis(JvmRun.read(run.report("threads-cpu.txt")));
        Map<String, Long> samples = new HashMap<>();
        for (CpuReport.ThreadBlock thread : cpu.threads) samples.merge(thread.name, thread.directSamples(), Long::sum);
        String counts = String.format("of %d samples: %d in park, %d in the unblocker's wait, %d of the unblocker",
                all, park, unblockWait, samples.getOrDefault(UNBLOCKER, 0L));
        System.out.println(which + counts);
        check.that(all > 0, which + "no sample at all");
        // A thread may be sampled once as it goes into a wait; through the idle end, never.
        check.that(unblockWait <= 2 && samples.getOrDefault(UNBLOCKER, 0L) <= 2,
                which + "waiting threads charged as CPU, " + counts);
        for (Map.Entry<String, Long> thread : samples.entrySet()) {
            Long millis = clocks.get(thread.getKey());
            if (millis == null) continue; // ended before the report: no reading
            check.that(thread.getValue() <= millis + millis / 20 + 5, String.format(
                    "%s%s has %d samples for %d ms of CPU on its own clock", which, thread.getKey(),
                    thread.getValue(), millis));
        }
    }

    /** threads-cpu.txt's "Thread|NAME|NANOS" lines: each name's CPU milliseconds. */
    private static Map<String, Long> cpuMillis(String text) {
        Map<String, Long> millis = new HashMap<>();
        for (String line : text.split("\n")) {
            int last = line.lastIndexOf('|');
            if (!line.startsWith("Thread|") || last < "Thread|".length()) continue;
            millis.merge(line.substring("Thread|".length(), last),
                    Long.parseLong(line.substring(last + 1)) / 1_000_000, Long::sum);
        }
        return millis;
    }
}
