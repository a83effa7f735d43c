package qelt.trace.report;

import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.function.UnaryOperator;

/**
 * Per-method totals that count each sample once, from the call trees. The
 * agent's method bills count a method once per frame, so a recursive method
 * is billed for every level it stood at; here a method gets the samples of
 * the tree paths it appears on at least once (read at its outermost
 * occurrence on each path, whose subtree holds the inner ones), and the self
 * samples of the nodes it is the leaf of. No method can then hold more
 * samples than the trees do.
 */
final class SampledMethods {
    private SampledMethods() {}

    /** One method's totals; time is the CPU nanoseconds the tree nodes charge to those samples. */
    static final class Totals {
        final String name;
        long samples;
        long selfSamples;
        long time;
        long selfTime;

        Totals(String name) {
            this.name = name;
        }
    }

    /** The totals of every method in the trees of the threads, in the order first met. */
    static Map<String, Totals> of(List<SampledThread> threads) {
        return of(threads, UnaryOperator.identity());
    }

    /**
     * The totals by the name common gives each method, so that methods of
     * one such name are one (named as the first met).
     */
    static Map<String, Totals> of(List<SampledThread> threads, UnaryOperator<String> common) {
        Map<String, Totals> totals = new LinkedHashMap<>();
        Map<String, Integer> onPath = new HashMap<>();
        for (SampledThread thread : threads) {
            for (CallNode root : thread.roots) add(root, totals, onPath, common);
        }
        return totals;
    }

    /** Adds a tree's nodes; onPath counts the nodes of each method on the path walked. */
    private static void add(CallNode root, Map<String, Totals> totals, Map<String, Integer> onPath,
            UnaryOperator<String> common) {
        for (TreeWalk<CallNode> walk = new TreeWalk<>(root, node -> node.children); walk.next(); ) {
            CallNode node = walk.node();
            String key = common.apply(node.name);
            if (walk.leaving()) {
                onPath.computeIfPresent(key, (name, count) -> count == 1 ? null : count - 1);
                continue;
            }
            Totals method = totals.computeIfAbsent(key, k -> new Totals(node.name));
            if (!onPath.containsKey(key)) {
                method.samples += node.samples;
                method.time += node.time;
            }
            method.selfSamples += node.selfSamples();
            method.selfTime += node.ownTime;
            onPath.merge(key, 1, Integer::sum);
        }
    }
}
