package qelt.trace.report;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * The diff page's flame graph: the after-run's call trees, all threads
 * merged and then each thread, every node with the samples of the same path
 * in the before-run. A node is [name, samples, self samples, time, own time,
 * children, before samples, before self samples], as report.html's nodes
 * (the times the after-run's, a view's clock whose, FlameData)
 * with the two before-counts appended; children are the paths the after-run
 * sampled. The paths only the before-run has are listed per view as gone:
 * the outermost node of each, [name, caller name or -1, before samples],
 * most samples first. The views keep report.html's node budgets.
 */
final class DiffFlameData {
    private DiffFlameData() {}

    static final int GONE_LISTED = 30;

    static void write(JsonWriter json, DiffSide before, DiffSide after, NameTable names) {
        json.beginArray();
        writeView(json, FlameData.ALL_THREADS,
                DiffNode.of(FlameData.ALL_THREADS, before.cpu.merged(), after.cpu.merged()), FlameData.MERGED_NODES,
                after.cpu.clocks(), names);
        Map<SampledThread, Integer> budgets = FlameData.threadBudgets(after.cpu.threads);
        List<SampledThread> unmatched = new ArrayList<>(before.cpu.threads);
        for (SampledThread thread : after.cpu.threads) {
            Integer budget = budgets.get(thread);
            if (budget == null) continue;
            SampledThread earlier = takeNamed(unmatched, thread.name);
            DiffNode root = DiffNode.of(thread.name, earlier == null ? null : CallTrees.ofThread(earlier),
                    CallTrees.ofThread(thread));
            writeView(json, thread.name, root, budget, FlameData.clockOf(thread), names);
        }
        json.endArray();
    }

    /** The first thread of the name, taken off the list; threads of one name pair up in order. */
    static SampledThread takeNamed(List<SampledThread> threads, String name) {
        for (int i = 0; i < threads.size(); i++) {
            if (threads.get(i).name.equals(name)) return threads.remove(i);
        }
        return null;
    }

    private static void writeView(JsonWriter json, String label, DiffNode root, int maxNodes, long[] clock,
            NameTable names) {
        NodeBudget<DiffNode> budget = new NodeBudget<>(DiffNode.AFTER);
        Set<DiffNode> kept = budget.keep(root, maxNodes);
        json.beginObject().member("label", label).member("samples", root.samples);
        json.member("beforeSamples", root.beforeSamples).member("leftOut", budget.leftOut(root, kept));
        FlameData.writeClock(json, clock);
        json.name("tree");
        writeTree(json, root, kept, names);
        List<DiffNode[]> gone = gone(root);
        json.member("goneCount", gone.size()).name("gone").beginArray();
        for (DiffNode[] path : gone.subList(0, Math.min(gone.size(), GONE_LISTED))) {
            json.beginArray().value(names.index(path[1].name));
            json.value(path[0] == root ? -1 : names.index(path[0].name)).value(path[1].beforeSamples).endArray();
        }
        json.endArray().endObject();
    }

    private static void writeTree(JsonWriter json, DiffNode root, Set<DiffNode> kept, NameTable names) {
        for (TreeWalk<DiffNode> walk = new TreeWalk<>(root, node -> NodeBudget.keptOf(node.drawn(), kept));
                walk.next(); ) {
            DiffNode node = walk.node();
            if (walk.leaving()) {
                json.endArray().value(node.beforeSamples).value(node.beforeSelf).endArray();
                continue;
            }
            json.beginArray().value(names.index(node.name)).value(node.samples).value(node.selfSamples);
            json.value(node.time).value(node.ownTime).beginArray();
        }
    }

    /** The outermost gone node of each gone path, with its caller, [caller, node]; most before samples first. */
    static List<DiffNode[]> gone(DiffNode root) {
        List<DiffNode[]> gone = new ArrayList<>();
        List<DiffNode> pending = new ArrayList<>();
        pending.add(root);
        while (!pending.isEmpty()) {
            DiffNode node = pending.remove(pending.size() - 1);
            for (DiffNode child : node.children) {
                if (child.samples > 0) pending.add(child);
                else if (child.beforeSamples > 0) gone.add(new DiffNode[] {node, child});
            }
        }
        gone.sort((a, b) -> Long.compare(b[1].beforeSamples, a[1].beforeSamples));
        return gone;
    }
}
