package qelt.e2e;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;

/** Runs that are checked on their own, --parallel at a time; each gives its problems. */
final class RunPool {
    private RunPool() {}

    /** Adds every run's problems to check; returns how many runs had any. */
    static int runAll(Setup setup, Check check, List<Callable<List<String>>> runs) throws Exception {
        ExecutorService pool = Executors.newFixedThreadPool(setup.parallel);
        List<Future<List<String>>> outcomes = new ArrayList<>();
        for (Callable<List<String>> run : runs) outcomes.add(pool.submit(run));
        pool.shutdown();
        int failed = 0;
        for (Future<List<String>> outcome : outcomes) {
            List<String> problems = outcome.get();
            if (!problems.isEmpty()) failed++;
            check.addAll(problems);
        }
        return failed;
    }
}
