package qelt.trace.report;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Deque;
import java.util.List;
import java.util.function.BiConsumer;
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
 *
 * <p>A tree keeps DepthCut.MAX_DEPTH levels: a node below them is handed
 * to fold with its ancestor at the deepest level kept, and is not placed.
 */
final class BracketedTree<N> {
    private final String opening;
    private final String closing;
    private final Function<N, List<N>> children;
    /** Takes what an ancestor at the deepest level kept must hold of a node below it. */
    private final BiConsumer<N, N> fold;
    private final int maxDepth;
    private final DepthCut cut = new DepthCut();
    /** The children lists being filled, the innermost on top. */
    private final Deque<List<N>> open = new ArrayDeque<>();
    /** The node placed last: the one whose children an opening line begins. */
    private N lastNode;
    /** Opening lines not closed below the deepest level kept. */
    private long below;
    /** The node at the deepest level kept that the nodes below fold into; null when there is none. */
    private N foldInto;

    BracketedTree(String opening, String closing, Function<N, List<N>> children, BiConsumer<N, N> fold) {
        this(opening, closing, children, fold, DepthCut.MAX_DEPTH);
    }

    BracketedTree(String opening, String closing, Function<N, List<N>> children, BiConsumer<N, N> fold,
            int maxDepth) {
        this.opening = opening;
        this.closing = closing;
        this.children = children;
        this.fold = fold;
        this.maxDepth = maxDepth;
    }

    /** Reads the line when it is an opening or a closing line; false when it is neither, and the caller's. */
    boolean readBracket(String line) {
        if (line.equals(opening)) {
            if (below == 0 && open.size() < maxDepth - 1) {
                open.push(lastNode != null ? children.apply(lastNode) : new ArrayList<N>());
            } else {
                if (below == 0) foldInto = lastNode;
                below++;
            }
        } else if (line.equals(closing)) {
            if (below > 0) {
                below--;
            } else if (!open.isEmpty()) {
                open.pop();
            }
        } else {
            return false;
        }
        lastNode = null;
        return true;
    }

    /**
     * Places a node read from a line: among the children open, or outside
     * any node where top takes it; a node that top refuses is not part of
     * the tree. Below the deepest level kept, it is folded instead.
     */
    void add(N node, Predicate<N> top) {
        if (below > 0) {
            if (foldInto != null) fold.accept(foldInto, node);
            cut.fold(open.size() + below);
            return;
        }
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
        below = 0;
        foldInto = null;
    }

    /** What was folded of the trees read so far. */
    DepthCut cut() {
        return cut;
    }
}
