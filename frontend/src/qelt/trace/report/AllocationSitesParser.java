package qelt.trace.report;

import java.util.ArrayList;
import java.util.List;

/**
 * Reads one allocation-site tree (a file of sites/): node lines
 * "name objects bytes ownObjects ownBytes", each followed by "+", its
 * callees and "-", as BracketedTree reads them. The method name may hold
 * blanks, so the four numbers are cut from the end; it is read as LineNames
 * writes it.
 */
final class AllocationSitesParser {
    private AllocationSitesParser() {}

    /** The root of the tree, or null for a text with no node. */
    static SiteNode parse(String text) {
        return parse(text, new DepthCut());
    }

    /** As parse, adding to cut what was folded of a tree too deep. */
    static SiteNode parse(String text, DepthCut cut) {
        List<SiteNode> roots = new ArrayList<>(1);
        BracketedTree<SiteNode> tree = new BracketedTree<>("+", "-", node -> node.children, SiteNode::fold);
        for (String line : TextLines.of(text)) {
            if (tree.readBracket(line)) continue;
            SiteNode node = nodeLine(line);
            // The tree has one root; anything after it is not part of it.
            if (node != null) tree.add(node, top -> roots.isEmpty() && roots.add(top));
        }
        cut.add(tree.cut());
        return roots.isEmpty() ? null : roots.get(0);
    }

    static SiteNode nodeLine(String line) {
        FieldCutter fields = new FieldCutter(line, ' ');
        Long ownBytes = FieldCutter.number(fields.last());
        Long ownObjects = FieldCutter.number(fields.last());
        Long bytes = FieldCutter.number(fields.last());
        Long objects = FieldCutter.number(fields.last());
        if (ownBytes == null || ownObjects == null || bytes == null || objects == null) return null;
        return new SiteNode(LineNames.decode(fields.middle()), objects.longValue(), bytes.longValue(),
                ownObjects.longValue(), ownBytes.longValue());
    }
}
