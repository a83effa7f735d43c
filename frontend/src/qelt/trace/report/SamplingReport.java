package qelt.trace.report;

import java.util.ArrayList;
import java.util.List;

/**
 * The parsed sampling report: the totals of every method over all threads,
 * then each thread. Times are nanoseconds: the sampler's readings as read,
 * each thread's own CPU time once charged (OwnCpuTime).
 */
final class SamplingReport {
    final List<MethodTotals> allMethods = new ArrayList<>();
    final List<SampledThread> threads = new ArrayList<>();
    /** What was folded of call trees deeper than the renderer reads. */
    final DepthCut cut = new DepthCut();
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

    /**
     * Of the threads with samples in their trees: how many are charged their
     * own CPU time, and how many the sampler's readings, for want of one.
     */
    long[] clocks() {
        long[] clocks = new long[2];
        for (SampledThread thread : threads) {
            if (thread.treeSamples() > 0) clocks[thread.ownClock() ? 0 : 1]++;
        }
        return clocks;
    }

    /** Samples held by the call trees of all threads, the flame graph's total. */
    long treeSamples() {
        long sum = 0;
        for (SampledThread thread : threads) sum += thread.treeSamples();
        return sum;
    }
}
