package qelt.trace.report;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.IdentityHashMap;
import java.util.List;
import java.util.PriorityQueue;
import java.util.Set;

/**
 * Picks the nodes of a tree that the page carries when the tree is too big
 * to draw whole: the heaviest nodes first, where a node is never heavier
 * than its parent, so what is kept is always a tree that starts at the root.
 * What is left out are the lightest nodes, too thin to see.
 */
final class NodeBudget<N> {
    /** How to read a tree of some node type. */
    interface Shape<N> {
        long weight(N node);

        List<N> children(N node);
    }

    private final Shape<N> shape;

    NodeBudget(Shape<N> shape) {
        this.shape = shape;
    }

    /** The nodes to keep, at most maxNodes of them, the root always among them. */
    Set<N> keep(N root, int maxNodes) {
        Set<N> kept = Collections.newSetFromMap(new IdentityHashMap<N, Boolean>());
        PriorityQueue<Weighed<N>> frontier = new PriorityQueue<>();
        frontier.add(new Weighed<>(root, shape.weight(root), 0));
        long order = 1;
        while (!frontier.isEmpty() && kept.size() < Math.max(1, maxNodes)) {
            N node = frontier.poll().node;
            kept.add(node);
            for (N child : shape.children(node)) {
                frontier.add(new Weighed<>(child, shape.weight(child), order++));
            }
        }
        return kept;
    }

    /**
     * How many nodes each of several trees may keep when they share one
     * budget: the heaviest trees first, each up to each, until total is
     * given out; a tree after that keeps its root alone. In the order given.
     */
    static int[] shares(long[] weights, int each, int total) {
        Integer[] heaviestFirst = new Integer[weights.length];
        for (int i = 0; i < weights.length; i++) heaviestFirst[i] = i;
        Arrays.sort(heaviestFirst, (a, b) -> Long.compare(weights[b], weights[a]));
        int[] shares = new int[weights.length];
        int left = total;
        for (int i : heaviestFirst) {
            shares[i] = Math.max(1, Math.min(each, left));
            left -= shares[i];
        }
        return shares;
    }

    /** Counts the nodes of the tree that are not kept. */
    int leftOut(N root, Set<N> kept) {
        int count = 0;
        for (TreeWalk<N> walk = new TreeWalk<>(root, shape::children); walk.next(); ) {
            if (!walk.leaving() && !kept.contains(walk.node())) count++;
        }
        return count;
    }

    /** The nodes of the list that are kept, in its order. */
    static <N> List<N> keptOf(List<N> nodes, Set<N> kept) {
        List<N> keptNodes = new ArrayList<>(nodes.size());
        for (N node : nodes) {
            if (kept.contains(node)) keptNodes.add(node);
        }
        return keptNodes;
    }

    /** Heavier first; among equals, the one met first (so parents before children). */
    private static final class Weighed<N> implements Comparable<Weighed<N>> {
        final N node;
        final long weight;
        final long order;

        Weighed(N node, long weight, long order) {
            this.node = node;
            this.weight = weight;
            this.order = order;
        }

        @Override
        public int compareTo(Weighed<N> other) {
            if (weight != other.weight) return weight > other.weight ? -1 : 1;
            return Long.compare(order, other.order);
        }
    }

    static final Shape<CallNode> CALLS = new Shape<CallNode>() {
        @Override
        public long weight(CallNode node) {
            return node.samples;
        }

        @Override
        public List<CallNode> children(CallNode node) {
            return node.children;
        }
    };

    static final Shape<SiteNode> SITES = new Shape<SiteNode>() {
        @Override
        public long weight(SiteNode node) {
            return node.bytes;
        }

        @Override
        public List<SiteNode> children(SiteNode node) {
            return node.children;
        }
    };
}
