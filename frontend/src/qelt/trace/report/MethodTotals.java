package qelt.trace.report;

import java.util.List;

/**
 * The sampling totals of one method, in one thread or over all threads:
 * how often it stood on a sampled stack, how often it was the innermost
 * frame, the CPU nanoseconds of both, and the lines of the innermost frame.
 */
final class MethodTotals {
    final String name;
    final long samples;
    final long selfSamples;
    final long time;
    final long selfTime;
    final List<LineCount> lines;

    MethodTotals(String name, long samples, long selfSamples, long time, long selfTime, List<LineCount> lines) {
        this.name = name;
        this.samples = samples;
        this.selfSamples = selfSamples;
        this.time = time;
        this.selfTime = selfTime;
        this.lines = lines;
    }
}
