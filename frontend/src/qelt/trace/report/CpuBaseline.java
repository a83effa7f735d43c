package qelt.trace.report;

import java.util.Collections;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The cumulative call trees of one sampling report, kept in memory from one
 * snapshot to the next as what the next window is measured from. Each
 * thread name has one tree: the trees of the threads of that name merged
 * under a root named after it (names need not be unique), the samples and
 * times of every node as the agent counted them since profiling started.
 * Beside them, each name's own CPU time (ThreadCpuTimes), the sum over its
 * threads, for the next window's time. Nothing else of the report is kept,
 * and each method name is held once.
 */
public final class CpuBaseline {
    /** Before the first snapshot: every sample of the report is new. */
    public static final CpuBaseline EMPTY = new CpuBaseline(Collections.<String, CallNode>emptyMap(),
            Collections.<String, Long>emptyMap());

    /** Per thread name, in the report's order: the sampler's times, which only grow. */
    final Map<String, CallNode> threads;
    /**
     * Per thread name, its threads' own CPU nanoseconds, -1 where one of them
     * has no reading; null for a report without readings. Before the first
     * snapshot, nothing: every name had none.
     */
    final Map<String, Long> cpuNanos;

    private CpuBaseline(Map<String, CallNode> threads, Map<String, Long> cpuNanos) {
        this.threads = threads;
        this.cpuNanos = cpuNanos;
    }

    static CpuBaseline of(SamplingReport report) {
        return of(report, null);
    }

    /** The report as the sampler timed it, not charged, with its readings (null: none). */
    static CpuBaseline of(SamplingReport report, List<ThreadCpuTimes.Reading> readings) {
        Map<String, String> names = new HashMap<>();
        Map<String, CallNode> threads = new LinkedHashMap<>();
        for (SampledThread thread : report.threads) {
            CallNode root = threads.get(thread.name);
            if (root == null) {
                root = new CallNode(thread.name, 0, 0, 0);
                threads.put(thread.name, root);
            }
            for (CallNode top : thread.roots) {
                root.samples += top.samples;
                root.time += top.time;
                CallTrees.mergeInto(root, top, names);
            }
        }
        return new CpuBaseline(threads, readings == null ? null : cpuByName(report.threads, readings));
    }

    private static Map<String, Long> cpuByName(List<SampledThread> threads, List<ThreadCpuTimes.Reading> readings) {
        long[] paired = OwnCpuTime.paired(threads, readings);
        Map<String, Long> byName = new HashMap<>();
        for (int i = 0; i < paired.length; i++) {
            long nanos = paired[i];
            byName.merge(threads.get(i).name, nanos, (a, b) -> a < 0 || b < 0 ? -1 : a + b);
        }
        return byName;
    }

    /** The name's CPU nanoseconds: 0 for a name that had no thread here, -1 where not known. */
    long cpuOf(String name) {
        Long nanos = cpuNanos == null ? null : cpuNanos.get(name);
        if (nanos != null) return nanos.longValue();
        return threads.containsKey(name) ? -1 : 0;
    }
}
