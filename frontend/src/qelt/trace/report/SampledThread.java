package qelt.trace.report;

import java.util.ArrayList;
import java.util.List;

/**
 * One thread of the sampling report: its call tree, the agent's bills of its
 * methods (times in nanoseconds) and its last sample time (the sampler's
 * reading in milliseconds, as cpu.txt has it).
 */
final class SampledThread {
    final String name;
    final long lastSampleTime;
    final List<MethodTotals> methods = new ArrayList<>();
    /**
     * One root for each outermost method the thread's tree had (EarlierTrees),
     * normally one; none before the first sample.
     */
    final List<CallNode> roots = new ArrayList<>();
    /**
     * The thread's own CPU nanoseconds, whose share each of its samples is
     * charged (OwnCpuTime), in its tree and its earlier trees alike; -1
     * where there is no reading, and its times are the sampler's readings.
     */
    long cpuNanos = -1;
    /** The trees of cpu-earlier.txt given to the thread: its tree started over, and they were kept. */
    int earlierTrees;

    SampledThread(String name, long lastSampleTime) {
        this.name = name;
        this.lastSampleTime = lastSampleTime;
    }

    /** Counted samples of the thread: each one has exactly one innermost method. */
    long countedSamples() {
        long sum = 0;
        for (MethodTotals method : methods) sum += method.selfSamples;
        return sum;
    }

    boolean ownClock() {
        return cpuNanos >= 0;
    }

    /**
     * Samples held by the call trees: all counted ones, unless the tree
     * started over (a new outermost method) and the earlier trees are not
     * in the folder.
     */
    long treeSamples() {
        long sum = 0;
        for (CallNode root : roots) sum += root.samples;
        return sum;
    }
}
