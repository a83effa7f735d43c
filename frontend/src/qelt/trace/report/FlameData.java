package qelt.trace.report;

import java.util.ArrayList;
import java.util.IdentityHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * The flame graph's views: all threads merged, then each thread that has a
 * call tree. A node is [name, samples, self samples, time, own time,
 * children], its times in nanoseconds; a view too big to draw whole keeps
 * its heaviest nodes, and the thread views share one budget. A view's
 * clock is [threads charged their own CPU time, threads timed by the
 * sampler's readings] among its sampled threads.
 */
final class FlameData {
    private FlameData() {}

    static final String ALL_THREADS = "all threads";
    static final int MERGED_NODES = 20000;
    static final int NODES_PER_THREAD = 5000;
    /** What all thread views share, so that a program of many threads still gives a page it can draw. */
    static final int THREAD_NODES = 40000;

    static void write(JsonWriter json, SamplingReport report, NameTable names) {
        json.beginArray();
        writeView(json, ALL_THREADS, report.merged(), MERGED_NODES, report.clocks(), names);
        Map<SampledThread, Integer> budgets = threadBudgets(report.threads);
        for (SampledThread thread : report.threads) {
            Integer budget = budgets.get(thread);
            if (budget != null) {
                writeView(json, thread.name, CallTrees.ofThread(thread), budget, clockOf(thread), names);
            }
        }
        json.endArray();
    }

    /** The nodes each thread with a call tree may carry, the busiest threads first (NodeBudget.shares). */
    static Map<SampledThread, Integer> threadBudgets(List<SampledThread> threads) {
        List<SampledThread> sampled = new ArrayList<>();
        for (SampledThread thread : threads) {
            if (thread.treeSamples() > 0) sampled.add(thread);
        }
        long[] weights = new long[sampled.size()];
        for (int i = 0; i < weights.length; i++) weights[i] = sampled.get(i).treeSamples();
        int[] shares = NodeBudget.shares(weights, NODES_PER_THREAD, THREAD_NODES);
        Map<SampledThread, Integer> budgets = new IdentityHashMap<>();
        for (int i = 0; i < shares.length; i++) budgets.put(sampled.get(i), shares[i]);
        return budgets;
    }

    static long[] clockOf(SampledThread thread) {
        return thread.ownClock() ? new long[] {1, 0} : new long[] {0, 1};
    }

    static void writeClock(JsonWriter json, long[] clock) {
        json.name("clock").beginArray().value(clock[0]).value(clock[1]).endArray();
    }

    private static void writeView(JsonWriter json, String label, CallNode root, int maxNodes, long[] clock,
            NameTable names) {
        NodeBudget<CallNode> budget = new NodeBudget<>(NodeBudget.CALLS);
        Set<CallNode> kept = budget.keep(root, maxNodes);
        json.beginObject().member("label", label).member("samples", root.samples);
        json.member("leftOut", budget.leftOut(root, kept));
        writeClock(json, clock);
        json.name("tree");
        writeTree(json, root, kept, names);
        json.endObject();
    }

    static void writeTree(JsonWriter json, CallNode root, Set<CallNode> kept, NameTable names) {
        for (TreeWalk<CallNode> walk = new TreeWalk<>(root, node -> NodeBudget.keptOf(node.children, kept));
                walk.next(); ) {
            if (walk.leaving()) {
                json.endArray().endArray();
                continue;
            }
            CallNode node = walk.node();
            json.beginArray().value(names.index(node.name)).value(node.samples).value(node.selfSamples());
            json.value(node.time).value(node.ownTime).beginArray();
        }
    }
}
