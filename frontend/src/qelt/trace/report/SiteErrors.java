package qelt.trace.report;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Deque;
import java.util.List;

/**
 * site-errors/, written beside sites/ when the heap was sampled: for each
 * type's tree, a file of the same name holding the same tree, from the same
 * walk, each node "name samples countVariance bytesVariance ownSamples
 * ownCountVariance ownBytesVariance" (SampleError): first of everything
 * through the node, then of what was allocated in it. Read as the site tree
 * is, folded as deep as it is, and laid on it node for node.
 */
public final class SiteErrors {
    private SiteErrors() {}

    public static final String FOLDER = "site-errors";

    private static final class Node {
        final String name;
        final SampleError error;
        SampleError ownError;
        final List<Node> children = new ArrayList<>();

        Node(String name, SampleError error, SampleError ownError) {
            this.name = name;
            this.error = error;
            this.ownError = ownError;
        }

        static void fold(Node ancestor, Node folded) {
            ancestor.ownError = ancestor.ownError.plus(folded.ownError);
        }
    }

    /**
     * Gives each node of root its errors from the text; false, giving none,
     * where the text is not a tree of the same shape and names (a file cut
     * short, or edited).
     */
    static boolean attach(SiteNode root, String text) {
        Node errors = parse(text);
        if (errors == null || !sameShape(root, errors)) return false;
        Deque<Object[]> open = new ArrayDeque<>();
        open.push(new Object[] {root, errors});
        while (!open.isEmpty()) {
            Object[] next = open.pop();
            SiteNode node = (SiteNode) next[0];
            Node error = (Node) next[1];
            node.error = error.error;
            node.ownError = error.ownError;
            for (int i = 0; i < node.children.size(); i++) {
                open.push(new Object[] {node.children.get(i), error.children.get(i)});
            }
        }
        return true;
    }

    private static boolean sameShape(SiteNode root, Node errors) {
        Deque<Object[]> open = new ArrayDeque<>();
        open.push(new Object[] {root, errors, true});
        while (!open.isEmpty()) {
            Object[] next = open.pop();
            SiteNode node = (SiteNode) next[0];
            Node error = (Node) next[1];
            // The root's name is the agent's for no method, the same in both.
            boolean isRoot = (Boolean) next[2];
            if (node.children.size() != error.children.size()) return false;
            if (!isRoot && !node.name.equals(error.name)) return false;
            for (int i = 0; i < node.children.size(); i++) {
                open.push(new Object[] {node.children.get(i), error.children.get(i), false});
            }
        }
        return true;
    }

    private static Node parse(String text) {
        List<Node> roots = new ArrayList<>(1);
        BracketedTree<Node> tree = new BracketedTree<>("+", "-", node -> node.children, Node::fold);
        for (String line : TextLines.of(text)) {
            if (tree.readBracket(line)) continue;
            FieldCutter fields = new FieldCutter(line, ' ');
            SampleError own = SampleError.cut(fields);
            SampleError all = own == null ? null : SampleError.cut(fields);
            if (all == null) continue;
            Node node = new Node(LineNames.decode(fields.middle()), all, own);
            tree.add(node, top -> roots.isEmpty() && roots.add(top));
        }
        return roots.isEmpty() ? null : roots.get(0);
    }
}
