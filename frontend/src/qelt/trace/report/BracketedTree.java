package qelt.trace.report;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Deque;
import java.util.List;
import java.util.function.Function;
import java.util.function.Predicate;

/**
 * Reads a tree written one node a line, each node followed by an opening
 * line, its children and a closing line: the call trees of cpu.txt ("begin
 * children", "end children") and the allocation-site trees ("+", "-"). The
 * caller reads the node lines; this places them. A text cut short keeps
 * what it holds: an opening line with no node before it still pairs with
 * its closing line (what is between belongs to no node), a closing line
 * with nothing open is passed over.
 */
final class BracketedTree<N> {
    private final String opening;
    private final String closing;
    private final Function<N, List<N>> children;
    /** The children lists being filled, the innermost on top. */
    private final Deque<List<N>> open = new ArrayDeque<>();
    /** The node placed last: the one whose children an opening line begins. */
    private N lastNode;

    BracketedTree(String opening, String closing, Function<N, List<N>> children) {
        this.opening = opening;
        this.closing = closing;
        this.children = children;
    }

    /** Reads the line when it is an opening or a closing line; false when it is neither, and the caller's. */
    boolean readBracket(String line) {
        if (line.equals(opening)) {
            open.push(lastNode != null ? children.apply(lastNode) : new ArrayList<N>());
        } else if (line.equals(closing)) {
            if (!open.isEmpty()) open.pop();
        } else {
            return false;
        }
        lastNode = null;
        return true;
    }

    /**
     * Places a node read from a line: among the children open, or outside
     * any node where top takes it; a node that top refuses is not part of
     * the tree.
     */
    void add(N node, Predicate<N> top) {
        if (!open.isEmpty()) {
            open.peek().add(node);
        } else if (!top.test(node)) {
            return;
        }
        lastNode = node;
    }

    /** Starts another tree: whatever was open is left unfinished. */
    void restart() {
        open.clear();
        lastNode = null;
    }
}
