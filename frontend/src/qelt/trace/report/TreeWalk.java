package qelt.trace.report;

import java.util.ArrayDeque;
import java.util.Deque;
import java.util.Iterator;
import java.util.function.Function;

/**
 * A depth-first walk of a tree in steps: each node is entered, then its
 * children are walked in order, then it is left. The walk keeps its path
 * on a stack of its own, not the thread's: call trees and allocation-site
 * trees are as deep as the stacks sampled, and no depth may overflow a walk.
 */
final class TreeWalk<N> {
    private final Function<N, ? extends Iterable<N>> children;
    /** The root, until the first step. */
    private N root;
    /** The nodes entered and not left, the current one on top. */
    private final Deque<N> path = new ArrayDeque<>();
    /** Per node of the path, its children not yet walked. */
    private final Deque<Iterator<N>> unwalked = new ArrayDeque<>();
    private N node;
    private boolean leaving;

    /** children gives the children to walk, in order; it is asked once a node is entered, when the walk goes on. */
    TreeWalk(N root, Function<N, ? extends Iterable<N>> children) {
        this.root = root;
        this.children = children;
    }

    /** Takes the next step; false when the root has been left. */
    boolean next() {
        if (root != null) {
            enter(root);
            root = null;
            return true;
        }
        if (!leaving) unwalked.push(children.apply(node).iterator());
        if (path.isEmpty()) return false;
        Iterator<N> rest = unwalked.peek();
        if (rest.hasNext()) {
            enter(rest.next());
        } else {
            unwalked.pop();
            node = path.pop();
            leaving = true;
        }
        return true;
    }

    /** The node of this step. */
    N node() {
        return node;
    }

    /** True when this step leaves the node, its children walked; false when it enters it. */
    boolean leaving() {
        return leaving;
    }

    private void enter(N entered) {
        node = entered;
        leaving = false;
        path.push(entered);
    }
}
