package qelt.e2e;

import java.io.File;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Beside another profiler's agent that handles SIGPROF and has the process sent one every millisecond
 * of CPU, installed before the agent's own handlers ("early") or after them ("late"): the samples are
 * what they are without it. Threads blocked in native code (a socket accept and a read) get no samples,
 * and the busy ones about one a millisecond of their CPU, in each of the three runs.
 */
final class OtherProfiler {
    private OtherProfiler() {}

    private static final String PROGRAM = "qelt.examples.BlockedAndBusy";
    private static final List<String> BUSY = Arrays.asList("spinner", "bursty");
    private static final List<String> BLOCKED = Arrays.asList("acceptor", "reader");
    private static final double MIN_SAMPLES_PER_CPU_MS = 0.95;
    // The task-clock counter that ticks each thread loses a little of its period at each context switch:
    // a thread that parks twice a millisecond gets 0.94-0.97 ticks per CPU ms with it, 1.00 with timers.
    private static final double MIN_BURSTY_SAMPLES_PER_CPU_MS = 0.92;
    private static final double MAX_BLOCKED_PERCENT = 0.5;
    private static final Pattern OTHER_SIGNALS = Pattern.compile("other profiler: (\\d+) SIGPROF signals");

    static void run(Setup setup, Check check) throws Exception {
        String other = System.getProperty("qelt.e2e.otherProfiler");
        if (other == null || !new File(other).isFile()) {
            check.fail("no other profiler's agent (qelt.e2e.otherProfiler): " + other);
            return;
        }
        for (String when : new String[] {"none", "early", "late"}) measure(setup, check, other, when);
    }

    private static void measure(Setup setup, Check check, String other, String when) throws Exception {
        File directory = new File(setup.work, when);
        Files.createDirectories(directory.toPath());
        Cleanup.empty(directory);
        List<String> command = new ArrayList<>(Collections.singletonList(setup.java));
        if (!when.equals("none")) command.add("-agentpath:" + other + "=" + when);
        command.addAll(JvmRun.agent(setup, "0,10,1"));
        command.addAll(Arrays.asList("-cp", setup.examples, PROGRAM, "5000"));
        JvmRun run = JvmRun.startCommand(directory, command, Collections.singletonMap("QUARNEL_HOST_STATS", "1"))
                .finish(JvmRun.TIMEOUT_SECONDS);
        if (!Scenarios.ranCleanly(run, 0, check)) return;
        if (!when.equals("none")) {
            Matcher signals = OTHER_SIGNALS.matcher(run.stderr);
            check.that(signals.find() && Long.parseLong(signals.group(1)) > 100,
                    when + ": the other profiler got no SIGPROF signals of its own: " + run.stderr);
        }
        CpuReport cpu = CpuReport.parse(Scenarios.text(run, "cpu.txt", check));
        check.addAll(cpu.problems);
        Map<String, Double> cpuMillis = CpuTruth.cpuMillis(run.stdout);
        long all = 0, blocked = 0;
        for (CpuReport.ThreadBlock thread : cpu.threads) {
            long samples = TruthTable.directSamples(thread, false);
            all += samples;
            if (BLOCKED.contains(thread.name)) blocked += samples;
        }
        StringBuilder figures = new StringBuilder(when + ":");
        for (String busy : BUSY) {
            Double millis = cpuMillis.get(busy);
            CpuReport.ThreadBlock thread = cpu.thread(busy);
            long samples = thread == null ? 0 : TruthTable.directSamples(thread, false);
            figures.append(String.format(" %s %d samples for %.0f CPU ms;", busy, samples, millis == null ? 0 : millis));
            double least = busy.equals("bursty") ? MIN_BURSTY_SAMPLES_PER_CPU_MS : MIN_SAMPLES_PER_CPU_MS;
            check.that(millis != null && samples >= least * millis,
                    String.format("%s: %s has %d samples for %s CPU ms", when, busy, samples, millis));
        }
        figures.append(String.format(" blocked threads %d of %d samples", blocked, all));
        System.out.println(figures);
        check.that(all > 0 && blocked * 100.0 <= MAX_BLOCKED_PERCENT * all,
                String.format("%s: the blocked threads have %d of all %d samples", when, blocked, all));
    }
}
