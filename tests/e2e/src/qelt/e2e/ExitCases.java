package qelt.e2e;

import java.io.File;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The JVM's exit with heap tracking, under every collector and the explicit
 * collection flags production runs use: {@link ExitProgram} keeps 200,000
 * objects beside 2.4 million that die young, or drops 2 million just before
 * it ends, so that their frees are all pending at exit, or keeps the 200,000
 * and halts, which runs no shutdown hook (the reports are written at VM
 * death then, where ZGC and Shenandoah can no longer collect: the run
 * record must say so). Each run must end
 * with the program's own status, with no crash report, with its reports
 * written, and with exact live counts in heap.txt.
 */
final class ExitCases {
    private ExitCases() {}

    private static final String MAIN = ExitProgram.class.getName();
    private static final String KEPT = MAIN + "$Kept", DROPPED = MAIN + "$Dropped";
    private static final Pattern ENDED = Pattern.compile("ended at (\\d+)");
    private static final List<String> OPTIONS = Arrays.asList("2,10,0", "7,10,1");

    /** A collector, or a flag that changes what an explicit collection does. */
    static final class Case {
        final String name;
        final List<String> flags;
        final boolean concurrent;

        Case(String name, String... flags) {
            this.name = name;
            this.flags = Arrays.asList(flags);
            this.concurrent = name.equals("ZGC") || name.equals("Shenandoah");
        }
    }

    static final List<Case> CASES = Arrays.asList(new Case("G1", "-XX:+UseG1GC"),
            new Case("Serial", "-XX:+UseSerialGC"), new Case("Parallel", "-XX:+UseParallelGC"),
            new Case("ZGC", "-XX:+UseZGC"), new Case("Shenandoah", "-XX:+UseShenandoahGC"),
            new Case("DisableExplicitGC", "-XX:+DisableExplicitGC"),
            new Case("ExplicitGCInvokesConcurrent", "-XX:+ExplicitGCInvokesConcurrent"));

    /** Every case with both option strings and both programs, each --runs times. */
    static void run(Setup setup, Check check) throws Exception {
        List<Run> runs = new ArrayList<>();
        for (Case exitCase : CASES) {
            if (!offered(setup, exitCase)) {
                System.out.println("exit-cases: this JVM has no " + exitCase.name + "; not run");
                continue;
            }
            for (String options : OPTIONS)
                for (String program : new String[] {"churn", "drop", "halt"})
                    for (int i = 0; i < setup.runs; i++) runs.add(new Run(exitCase, options, program, i));
        }
        runAll(setup, check, runs);
    }

    /** The allocation-heavy exit under G1 with 2,10,0, --runs times. */
    static void repeated(Setup setup, Check check) throws Exception {
        List<Run> runs = new ArrayList<>();
        for (int i = 0; i < setup.runs; i++) runs.add(new Run(CASES.get(0), "2,10,0", "churn", i));
        runAll(setup, check, runs);
    }

    private static void runAll(Setup setup, Check check, List<Run> runs) throws Exception {
        List<Callable<List<String>>> checks = new ArrayList<>();
        for (Run run : runs) checks.add(() -> run.check(setup));
        int failed = RunPool.runAll(setup, check, checks);
        printExitTimes(runs);
        System.out.println("exit cases: " + runs.size() + " runs, " + failed + " failed");
    }

    private static boolean offered(Setup setup, Case exitCase) throws Exception {
        List<String> options = new ArrayList<>(exitCase.flags);
        options.add("-version");
        JvmRun probe = JvmRun.run(setup, new File(setup.work, "probe-" + exitCase.name), options, "-version");
        return probe.status == 0;
    }

    /** The median time from the end of main to the end of the JVM, per case, program and options. */
    private static void printExitTimes(List<Run> runs) {
        List<String> seen = new ArrayList<>();
        for (Run run : runs) {
            String key = run.exitCase.name + " " + run.options + " " + run.program;
            if (seen.contains(key)) continue;
            seen.add(key);
            List<Long> times = new ArrayList<>();
            for (Run other : runs)
                if (other.exitMillis >= 0 && key.equals(other.exitCase.name + " " + other.options + " " + other.program))
                    times.add(other.exitMillis);
            if (times.isEmpty()) continue;
            Collections.sort(times);
            System.out.println("exit time " + key + ": " + times.get(times.size() / 2) + " ms (median of "
                    + times.size() + ")");
        }
    }

    /** One JVM of the table. */
    static final class Run {
        final Case exitCase;
        final String options, program;
        final int index;
        volatile long exitMillis = -1;

        Run(Case exitCase, String options, String program, int index) {
            this.exitCase = exitCase;
            this.options = options;
            this.program = program;
            this.index = index;
        }

        List<String> check(Setup setup) throws Exception {
            String name = exitCase.name + "-" + options.replace(',', '_') + "-" + program + "-" + index;
            File directory = new File(setup.work, name);
            List<String> problems = new ArrayList<>();
            List<String> jvmOptions = new ArrayList<>(exitCase.flags);
            jvmOptions.addAll(JvmRun.agent(setup, options));
            JvmRun.Launch launch = new JvmRun.Launch(jvmOptions, MAIN, program);
            launch.classPath = System.getProperty("java.class.path");
            JvmRun run;
            try {
                run = JvmRun.start(setup, directory, launch).finish(JvmRun.TIMEOUT_SECONDS);
            } catch (JvmRun.TimedOut hung) {
                problems.add(name + ": " + hung.getMessage());
                return problems;
            }
            long end = System.currentTimeMillis();
            Matcher ended = ENDED.matcher(run.stdout);
            if (ended.find()) exitMillis = end - Long.parseLong(ended.group(1));
            checkRun(setup, run, name, problems);
            if (problems.isEmpty()) Cleanup.remove(directory);
            return problems;
        }

        private void checkRun(Setup setup, JvmRun run, String name, List<String> problems) throws Exception {
            if (!Crashes.ranCleanly(run, 0)) {
                problems.add(name + ": did not end cleanly: " + run.describe());
                return;
            }
            for (String report : new String[] {"cpu.txt", "heap.txt", "meta.properties", "report.html"}) {
                if (!run.report(report).isFile()) problems.add(name + ": no " + report + " was written");
            }
            if (!run.report("heap.txt").isFile()) return;
            HeapReport heap = HeapReport.parse(JvmRun.read(run.report("heap.txt")));
            problems.addAll(heap.problems);
            if (!program.equals("drop") && heap.count(KEPT) != ExitProgram.KEPT)
                problems.add(name + ": " + heap.count(KEPT) + " live " + KEPT + ", not " + ExitProgram.KEPT);
            if (program.equals("drop") && heap.count(DROPPED) != 0)
                problems.add(name + ": " + heap.count(DROPPED) + " dead " + DROPPED + " counted as live");
            String meta = JvmRun.read(run.report("meta.properties"));
            // The note says the books did not balance: a free never reported, or no collection at exit,
            // which only a halt under a concurrent collector may give, and must.
            boolean uncollectable = program.equals("halt") && exitCase.concurrent;
            if (meta.contains("heap.note") != uncollectable)
                problems.add(name + ": the histogram's note is " + (uncollectable ? "missing" : "wrong") + ": " + meta);
        }
    }
}
