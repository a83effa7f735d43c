package qelt.e2e;

import java.io.File;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;

/**
 * System.exit from a worker thread under load, with every feature on, many
 * times over and several JVMs at once: each run must end with the status the
 * program chose, with no crash report and with its reports written. The runs
 * spread the moment of the exit over the program's first 540 ms, from while
 * the other threads are still starting on.
 */
final class ExitLoad {
    private ExitLoad() {}

    private static final String MAIN = "qelt.examples.ExitFromWorker";

    static void run(Setup setup, Check check) throws Exception {
        List<Callable<List<String>>> runs = new ArrayList<>();
        for (int i = 0; i < setup.runs; i++) {
            int index = i;
            runs.add(() -> once(setup, index));
        }
        int failed = RunPool.runAll(setup, check, runs);
        System.out.println("exit: " + setup.runs + " runs, " + setup.parallel + " at a time, " + failed + " failed");
    }

    /** Exit statuses 2 to 121, none twice in a row. */
    static int statusOf(int index) {
        return 2 + (index * 7) % 120;
    }

    /** 0, 60, ..., 540 ms. */
    static long delayOf(int index) {
        return (index % 10) * 60L;
    }

    /** The problems of one run; its directory is removed when there are none. */
    private static List<String> once(Setup setup, int index) throws Exception {
        int status = statusOf(index);
        long delay = delayOf(index);
        File directory = new File(setup.work, "run-" + index);
        List<String> problems = new ArrayList<>();
        String which = "run " + index + " (exit " + status + " after " + delay + " ms): ";
        JvmRun run;
        try {
            run = JvmRun.run(setup, directory, JvmRun.agent(setup, "7,10,1"), MAIN, Integer.toString(status),
                    Long.toString(delay));
        } catch (JvmRun.TimedOut hung) {
            problems.add(which + hung.getMessage());
            return problems;
        }
        if (!Crashes.ranCleanly(run, status)) problems.add(which + "did not end cleanly: " + run.describe());
        if (!run.stdout.contains("exiting with " + status + "\n")) problems.add(which + "the exit was not announced");
        for (String report : new String[] {"cpu.txt", "heap.txt"}) {
            if (!run.report(report).isFile()) problems.add(which + "no " + report + " was written");
        }
        if (problems.isEmpty()) Cleanup.remove(directory);
        return problems;
    }
}
