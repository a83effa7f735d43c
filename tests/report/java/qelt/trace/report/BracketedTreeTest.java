package qelt.trace.report;

import static org.junit.Assert.assertEquals;

import java.util.ArrayList;
import java.util.List;
import org.junit.Test;

/** The reader both tree files share, on texts whole, cut short and out of shape. */
public class BracketedTreeTest {
    /**
     * The trees of the lines, "(" and ")" as the brackets, "*" as the start
     * of another tree, any other line a node of its name; shown as
     * "a[b c] d" for a with children b and c, then d.
     */
    private static String read(String lines, int maxTops) {
        return read(lines, maxTops, DepthCut.MAX_DEPTH, new DepthCut());
    }

    /**
     * As read, keeping maxDepth levels; each node has 1 ms of own time, and
     * a node shown as "a:3" holds 3 ms, those of the nodes folded into it.
     */
    private static String read(String lines, int maxTops, int maxDepth, DepthCut cut) {
        BracketedTree<CallNode> tree = new BracketedTree<>("(", ")", node -> node.children, CallNode::fold, maxDepth);
        List<CallNode> tops = new ArrayList<>();
        for (String line : lines.split(" ")) {
            if (tree.readBracket(line)) continue;
            if (line.equals("*")) {
                tree.restart();
            } else {
                tree.add(new CallNode(line, 0, 0, 1), top -> tops.size() < maxTops && tops.add(top));
            }
        }
        cut.add(tree.cut());
        StringBuilder shown = new StringBuilder();
        for (CallNode top : tops) {
            for (TreeWalk<CallNode> walk = new TreeWalk<>(top, node -> node.children); walk.next(); ) {
                CallNode node = walk.node();
                boolean parent = !node.children.isEmpty();
                if (walk.leaving()) {
                    if (parent) shown.append(']');
                    continue;
                }
                if (shown.length() > 0 && shown.charAt(shown.length() - 1) != '[') shown.append(' ');
                shown.append(node.name).append(node.ownTime > 1 ? ":" + node.ownTime : "").append(parent ? "[" : "");
            }
        }
        return shown.toString();
    }

    @Test
    public void nodesGoUnderTheNodeWhoseBracketIsOpen() {
        String[][] cases = {
            {"a ( b ( ) c ( d ( ) ) )", "a[b c[d]]"},
            {"a ( ) b ( )", "a b"},
            {"a ( b ( ) ) c ( )", "a[b] c"},
            // Cut short: what was read stays.
            {"a ( b ( c", "a[b[c]]"},
            // Brackets with no node before them pair up, and what is between them is no node's.
            {"( x ( ) ) a ( )", "a"},
            {"a ( ( x ) b )", "a[b]"},
            // A closing bracket with nothing open is passed over.
            {") ) a ( b ) ) c", "a[b] c"},
            // Another tree starts at the top, whatever was left open.
            {"a ( b ( * c ( d", "a[b] c[d]"},
        };
        for (String[] c : cases) assertEquals(c[0], c[1], read(c[0], Integer.MAX_VALUE));
    }

    @Test
    public void nodesBelowTheDeepestLevelKeptFoldIntoTheirAncestorThere() {
        // lines, tree kept at 2 levels, nodes folded, deepest level read
        Object[][] cases = {
            {"a ( b ( ) )", "a[b]", 0L, 0L},
            {"a ( b ( c ( d ( ) ) e ( ) ) f ( ) )", "a[b:4 f]", 3L, 4L},
            // Each tree folds into its own node at the deepest level; a restart closes what was open below it.
            {"a ( b ( c ( d * x ( y ( z ( ) ) )", "a[b:3] x[y:2]", 3L, 4L},
            // Below an opening line that no node stands before, folded nodes are no node's.
            {"a ( ( c ( ) ) b ( ) )", "a[b]", 1L, 3L},
            // Closing lines below the deepest level pair with their openings before any above.
            {"a ( b ( c ( ) ) ) d ( e ( ) )", "a[b:2] d[e]", 1L, 3L},
        };
        for (Object[] c : cases) {
            DepthCut cut = new DepthCut();
            assertEquals((String) c[0], c[1], read((String) c[0], Integer.MAX_VALUE, 2, cut));
            assertEquals((String) c[0], c[2], cut.nodes);
            assertEquals((String) c[0], c[3], cut.deepest);
        }
    }

    @Test
    public void aNodeRefusedAtTheTopTakesNoChildren() {
        assertEquals("a[b]", read("a ( b ( ) ) c ( d ( ) )", 1));
        assertEquals("a", read("a ( ) c ( d ( ) )", 1));
    }
}
