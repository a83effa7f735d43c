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
        BracketedTree<CallNode> tree = new BracketedTree<>("(", ")", node -> node.children);
        List<CallNode> tops = new ArrayList<>();
        for (String line : lines.split(" ")) {
            if (tree.readBracket(line)) continue;
            if (line.equals("*")) {
                tree.restart();
            } else {
                tree.add(new CallNode(line, 0, 0, 0), top -> tops.size() < maxTops && tops.add(top));
            }
        }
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
                shown.append(node.name).append(parent ? "[" : "");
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
    public void aNodeRefusedAtTheTopTakesNoChildren() {
        assertEquals("a[b]", read("a ( b ( ) ) c ( d ( ) )", 1));
        assertEquals("a", read("a ( ) c ( d ( ) )", 1));
    }
}
