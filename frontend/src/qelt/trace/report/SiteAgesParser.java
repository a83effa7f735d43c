package qelt.trace.report;

import java.util.ArrayList;
import java.util.List;

/**
 * Reads one ages tree (a file of site-ages/): the line "ages a1 .. ak" of
 * the minimum ages in ms, then the nodes in the nesting of the site tree
 * ("+", "-"), each "name" and per age "objects bytes ownObjects ownBytes".
 * The four numbers of each age are cut from the end, as the name may hold
 * blanks; the name is read as LineNames writes it.
 */
final class SiteAgesParser {
    private SiteAgesParser() {}

    /** The ages asked for and the tree's root. */
    static final class Parsed {
        final long[] ages;
        final SiteAgeNode root;

        Parsed(long[] ages, SiteAgeNode root) {
            this.ages = ages;
            this.root = root;
        }
    }

    /** The tree, or null for a text that has no ages line or no node. */
    static Parsed parse(String text) {
        List<String> lines = TextLines.of(text);
        long[] ages = lines.isEmpty() ? null : agesLine(lines.get(0));
        if (ages == null) return null;
        List<SiteAgeNode> roots = new ArrayList<>(1);
        BracketedTree<SiteAgeNode> tree = new BracketedTree<>("+", "-", node -> node.children, SiteAgeNode::fold);
        for (String line : lines.subList(1, lines.size())) {
            if (tree.readBracket(line)) continue;
            SiteAgeNode node = nodeLine(line, ages.length);
            if (node != null) tree.add(node, top -> roots.isEmpty() && roots.add(top));
        }
        return roots.isEmpty() ? null : new Parsed(ages, roots.get(0));
    }

    private static long[] agesLine(String line) {
        String[] fields = line.split(" ", -1);
        if (!fields[0].equals("ages")) return null;
        long[] ages = new long[fields.length - 1];
        for (int i = 1; i < fields.length; i++) {
            Long age = FieldCutter.number(fields[i]);
            if (age == null) return null;
            ages[i - 1] = age.longValue();
        }
        return ages;
    }

    private static SiteAgeNode nodeLine(String line, int ages) {
        FieldCutter fields = new FieldCutter(line, ' ');
        long[][] aged = new long[ages][4];
        for (int age = ages - 1; age >= 0; age--) {
            for (int field = 3; field >= 0; field--) {
                Long number = FieldCutter.number(fields.last());
                if (number == null) return null;
                aged[age][field] = number.longValue();
            }
        }
        return new SiteAgeNode(LineNames.decode(ages == 0 ? line : fields.middle()), aged);
    }
}
