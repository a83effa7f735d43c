package qelt.trace.report;

import java.util.Collections;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.Map;

/**
 * The cumulative call trees of one sampling report, kept in memory from one
 * snapshot to the next as what the next window is measured from. Each
 * thread name has one tree: the trees of the threads of that name merged
 * under a root named after it (names need not be unique), the samples and
 * times of every node as the agent counted them since profiling started.
 * Nothing else of the report is kept, and each method name is held once.
 */
public final class CpuBaseline {
    /** Before the first snapshot: every sample of the report is new. */
    public static final CpuBaseline EMPTY = new CpuBaseline(Collections.<String, CallNode>emptyMap());

    /** Per thread name, in the report's order. */
    final Map<String, CallNode> threads;

    private CpuBaseline(Map<String, CallNode> threads) {
        this.threads = threads;
    }

    static CpuBaseline of(SamplingReport report) {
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
        return new CpuBaseline(threads);
    }
}
