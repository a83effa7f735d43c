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
    /** Normally one root (the thread's outermost method), none before the first sample. */
    final List<CallNode> roots = new ArrayList<>();
    /**
     * The thread's own CPU nanoseconds, whose share each of its samples is
     * charged (OwnCpuTime); -1 where there is no reading, and its times are
     * the sampler's readings.
     */
    long cpuNanos = -1;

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

    /** Samples held by the call tree, which restarts when the outermost method changes. */
    long treeSamples() {
        long sum = 0;
        for (CallNode root : roots) sum += root.samples;
        return sum;
    }
}
