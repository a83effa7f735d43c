package qelt.trace.report;

import java.util.ArrayDeque;
import java.util.Deque;

/**
 * Reads one allocation-site tree (a file of sites/): node lines
 * "name objects bytes ownObjects ownBytes", each followed by "+", its
 * callees and "-". The method name may hold blanks, so the four numbers are
 * cut from the end.
 */
final class AllocationSitesParser {
    private AllocationSitesParser() {}

    /** The root of the tree, or null for a text with no node. */
    static SiteNode parse(String text) {
        SiteNode root = null;
        Deque<SiteNode> open = new ArrayDeque<>();
        SiteNode lastNode = null;
        for (String line : TextLines.of(text)) {
            if (line.equals("+")) {
                open.push(lastNode != null ? lastNode : new SiteNode("", 0, 0, 0, 0));
                lastNode = null;
            } else if (line.equals("-")) {
                if (!open.isEmpty()) open.pop();
                lastNode = null;
            } else {
                SiteNode node = nodeLine(line);
                if (node == null) continue;
                if (!open.isEmpty()) {
                    open.peek().children.add(node);
                } else if (root == null) {
                    root = node;
                } else {
                    continue; // the tree has one root; anything after it is not part of it
                }
                lastNode = node;
            }
        }
        return root;
    }

    static SiteNode nodeLine(String line) {
        FieldCutter fields = new FieldCutter(line, ' ');
        Long ownBytes = FieldCutter.number(fields.last());
        Long ownObjects = FieldCutter.number(fields.last());
        Long bytes = FieldCutter.number(fields.last());
        Long objects = FieldCutter.number(fields.last());
        if (ownBytes == null || ownObjects == null || bytes == null || objects == null) return null;
        return new SiteNode(fields.middle(), objects.longValue(), bytes.longValue(), ownObjects.longValue(),
                ownBytes.longValue());
    }
}
