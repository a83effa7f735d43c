package qelt.trace.report;

import java.util.ArrayList;
import java.util.List;

/** One thread of the sampling report: its call tree, the agent's bills of its methods and its last sample time. */
final class SampledThread {
    final String name;
    final long lastSampleTime;
    final List<MethodTotals> methods = new ArrayList<>();
    /** Normally one root (the thread's outermost method), none before the first sample. */
    final List<CallNode> roots = new ArrayList<>();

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

    /** Samples held by the call tree, which restarts when the outermost method changes. */
    long treeSamples() {
        long sum = 0;
        for (CallNode root : roots) sum += root.samples;
        return sum;
    }
}
