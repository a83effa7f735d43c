package qelt.trace.report;

import java.util.HashMap;
import java.util.Map;
import java.util.function.UnaryOperator;

/**
 * The names the exports give frames: class and method ("pkg.Class.method"),
 * as flame-graph tools and pprof users read them, without the JVM signature
 * that the reports carry. Where two overloads of one profile would merge
 * under the short name, both keep their full names, so no two methods are
 * ever counted as one.
 */
final class FrameNames {
    /** What a full name is taken as before it is shortened: itself, or the name two runs share. */
    private final UnaryOperator<String> common;
    private final Map<String, String> shortNames = new HashMap<>();
    /** Full names by short name; a short name claimed by two full names maps to null. */
    private final Map<String, String> owners = new HashMap<>();

    FrameNames() {
        this(UnaryOperator.identity());
    }

    private FrameNames(UnaryOperator<String> common) {
        this.common = common;
    }

    /** Makes the name known, before any name is asked for. */
    void add(String fullName) {
        if (shortNames.containsKey(fullName)) return;
        String name = common.apply(fullName);
        String shortName = shortName(name);
        shortNames.put(fullName, shortName);
        if (!owners.containsKey(shortName)) {
            owners.put(shortName, name);
        } else if (!name.equals(owners.get(shortName))) {
            owners.put(shortName, null);
        }
    }

    /** The frame's name in the exports; a name never added is given as it is. */
    String of(String fullName) {
        String shortName = shortNames.get(fullName);
        if (shortName == null) return fullName;
        return owners.get(shortName) != null ? shortName : common.apply(fullName);
    }

    /**
     * The name up to its signature: "p.C.m((I)V)" gives "p.C.m"; a name with none is left whole. A name
     * that begins with "(" is no JVM's: the frame the host puts where a deep stack's trace leaves frames
     * out, "(deep stack).frames left out()" ("(deep stack).frames left out").
     */
    static String shortName(String fullName) {
        int signature = fullName.indexOf('(', 1);
        return signature > 0 ? fullName.substring(0, signature) : fullName;
    }

    /** The names of every node of the trees. */
    static FrameNames ofTrees(Iterable<? extends CallNode> roots) {
        return ofTrees(roots, UnaryOperator.identity());
    }

    /** The names of every node of the trees, each taken as common gives it. */
    static FrameNames ofTrees(Iterable<? extends CallNode> roots, UnaryOperator<String> common) {
        FrameNames names = new FrameNames(common);
        for (CallNode root : roots) names.addTree(root);
        return names;
    }

    private void addTree(CallNode root) {
        for (TreeWalk<CallNode> walk = new TreeWalk<>(root, node -> node.children); walk.next(); ) {
            if (!walk.leaving()) add(walk.node().name);
        }
    }
}
