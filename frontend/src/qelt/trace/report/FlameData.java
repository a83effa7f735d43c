package qelt.trace.report;

import java.util.Set;

/**
 * The flame graph's views: all threads merged, then each thread that has a
 * call tree. A node is [name, samples, self samples, time, own time,
 * children]; a view too big to draw whole keeps its heaviest nodes.
 */
final class FlameData {
    private FlameData() {}

    static final String ALL_THREADS = "all threads";
    static final int MERGED_NODES = 20000;
    static final int NODES_PER_THREAD = 5000;

    static void write(JsonWriter json, SamplingReport report, NameTable names) {
        json.beginArray();
        writeView(json, ALL_THREADS, CallTrees.merged(ALL_THREADS, report.threads), MERGED_NODES, names);
        for (ThreadProfile thread : report.threads) {
            if (thread.treeSamples() > 0) {
                writeView(json, thread.name, CallTrees.ofThread(thread), NODES_PER_THREAD, names);
            }
        }
        json.endArray();
    }

    private static void writeView(JsonWriter json, String label, CallNode root, int maxNodes, NameTable names) {
        NodeBudget<CallNode> budget = new NodeBudget<>(NodeBudget.CALLS);
        Set<CallNode> kept = budget.keep(root, maxNodes);
        json.beginObject().member("label", label).member("samples", root.samples);
        json.member("leftOut", budget.leftOut(root, kept));
        json.name("tree");
        writeNode(json, root, kept, names);
        json.endObject();
    }

    private static void writeNode(JsonWriter json, CallNode node, Set<CallNode> kept, NameTable names) {
        json.beginArray().value(names.index(node.name)).value(node.samples).value(node.selfSamples());
        json.value(node.time).value(node.ownTime).beginArray();
        for (CallNode child : node.children) {
            if (kept.contains(child)) writeNode(json, child, kept, names);
        }
        json.endArray().endArray();
    }
}
