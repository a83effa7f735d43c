package qelt.trace.report;

import java.util.ArrayList;
import java.util.List;

/** The parsed sampling report: the totals of every method over all threads, then each thread. */
final class SamplingReport {
    final List<MethodTotals> allMethods = new ArrayList<>();
    final List<SampledThread> threads = new ArrayList<>();
    private CallNode merged;

    /** The trees of all threads merged path by path, made once: the flame graph and cpu.collapsed both read it. */
    CallNode merged() {
        if (merged == null) merged = CallTrees.merged(FlameData.ALL_THREADS, threads);
        return merged;
    }

    /** Counted samples over all threads. */
    long countedSamples() {
        long sum = 0;
        for (MethodTotals method : allMethods) sum += method.selfSamples;
        return sum;
    }

    /** Samples held by the call trees of all threads, the flame graph's total. */
    long treeSamples() {
        long sum = 0;
        for (SampledThread thread : threads) sum += thread.treeSamples();
        return sum;
    }
}
