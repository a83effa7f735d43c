package qelt.trace.report;

import java.util.ArrayList;
import java.util.List;

/** The parsed sampling report: the totals of every method over all threads, then each thread. */
final class SamplingReport {
    final List<MethodTotals> allMethods = new ArrayList<>();
    final List<ThreadProfile> threads = new ArrayList<>();

    /** Counted samples over all threads. */
    long countedSamples() {
        long sum = 0;
        for (MethodTotals method : allMethods) sum += method.selfSamples;
        return sum;
    }

    /** Samples held by the call trees of all threads, the flame graph's total. */
    long treeSamples() {
        long sum = 0;
        for (ThreadProfile thread : threads) sum += thread.treeSamples();
        return sum;
    }
}
