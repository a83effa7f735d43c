package qelt.trace.report;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * The diff page's flame graph: the after-run's call trees, all threads
 * merged and then each thread, every node with the samples of the same path
 * in the before-run. A node is [name, samples, self samples, time, own time,
 * children, before samples, before self samples, chance], as report.html's
 * nodes (the times the after-run's, a view's clock whose, FlameData) with
 * the two before-counts appended and the chance, in parts per million, that
 * sampling alone changed the frame's share of the view so, corrected for all
 * frames of the view tested (-1: too few samples to test); children are the
 * paths the after-run sampled. The paths only the before-run has are listed per view as gone:
 * the outermost node of each, [name, caller name or -1, before samples, chance],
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
        testChanges(root);
        json.beginObject().member("label", label).member("samples", root.samples);
        json.member("beforeSamples", root.beforeSamples).member("leftOut", budget.leftOut(root, kept));
        FlameData.writeClock(json, clock);
        json.name("tree");
        writeTree(json, root, kept, names);
        List<DiffNode[]> gone = gone(root);
        json.member("goneCount", gone.size()).name("gone").beginArray();
        for (DiffNode[] path : gone.subList(0, Math.min(gone.size(), GONE_LISTED))) {
            json.beginArray().value(names.index(path[1].name));
            json.value(path[0] == root ? -1 : names.index(path[0].name)).value(path[1].beforeSamples);
            json.value(ChanceTest.ppm(path[1].chance)).endArray();
        }
        json.endArray().endObject();
    }

    private static void writeTree(JsonWriter json, DiffNode root, Set<DiffNode> kept, NameTable names) {
        for (TreeWalk<DiffNode> walk = new TreeWalk<>(root, node -> NodeBudget.keptOf(node.drawn(), kept));
                walk.next(); ) {
            DiffNode node = walk.node();
            if (walk.leaving()) {
                json.endArray().value(node.beforeSamples).value(node.beforeSelf);
                json.value(ChanceTest.ppm(node.chance)).endArray();
                continue;
            }
            json.beginArray().value(names.index(node.name)).value(node.samples).value(node.selfSamples);
            json.value(node.time).value(node.ownTime).beginArray();
        }
    }

    /**
     * Sets each frame's chance: its share of the view's samples in both runs
     * tested (ChanceTest), all frames of the view with enough samples, gone
     * ones too, corrected as one family (FalseDiscovery).
     */
    static void testChanges(DiffNode root) {
        List<DiffNode> tested = new ArrayList<>();
        List<DiffNode> pending = new ArrayList<>(root.children);
        while (!pending.isEmpty()) {
            DiffNode node = pending.remove(pending.size() - 1);
            pending.addAll(node.children);
            node.chance = -1;
            if (ChanceTest.tested(node.beforeSamples, root.beforeSamples, node.samples, root.samples)) tested.add(node);
        }
        double[] p = new double[tested.size()];
        for (int i = 0; i < p.length; i++) {
            DiffNode node = tested.get(i);
            p[i] = ChanceTest.pValue(node.beforeSamples, root.beforeSamples, node.samples, root.samples);
        }
        double[] adjusted = FalseDiscovery.adjusted(p);
        for (int i = 0; i < p.length; i++) tested.get(i).chance = adjusted[i];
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
