package qelt.trace.report;

import java.util.HashMap;
import java.util.Map;

/**
 * The names the exports give frames: class and method ("pkg.Class.method"),
 * as flame-graph tools and pprof users read them, without the JVM signature
 * that the reports carry. Where two overloads of one profile would merge
 * under the short name, both keep their full names, so no two methods are
 * ever counted as one.
 */
final class FrameNames {
    private final Map<String, String> shortNames = new HashMap<>();
    /** Full names by short name; a short name claimed by two full names maps to null. */
    private final Map<String, String> owners = new HashMap<>();

    /** Makes the name known, before any name is asked for. */
    void add(String fullName) {
        if (shortNames.containsKey(fullName)) return;
        String shortName = shortName(fullName);
        shortNames.put(fullName, shortName);
        if (!owners.containsKey(shortName)) {
            owners.put(shortName, fullName);
        } else if (!fullName.equals(owners.get(shortName))) {
            owners.put(shortName, null);
        }
    }

    /** The frame's name in the exports; a name never added is given as it is. */
    String of(String fullName) {
        String shortName = shortNames.get(fullName);
        if (shortName == null) return fullName;
        return owners.get(shortName) != null ? shortName : fullName;
    }

    /** The name up to its signature: "p.C.m((I)V)" gives "p.C.m"; a name with none is left whole. */
    static String shortName(String fullName) {
        int signature = fullName.indexOf('(');
        return signature > 0 ? fullName.substring(0, signature) : fullName;
    }

    /** The names of every node of the trees. */
    static FrameNames ofTrees(Iterable<? extends CallNode> roots) {
        FrameNames names = new FrameNames();
        for (CallNode root : roots) names.addTree(root);
        return names;
    }

    private void addTree(CallNode root) {
        for (TreeWalk<CallNode> walk = new TreeWalk<>(root, node -> node.children); walk.next(); ) {
            if (!walk.leaving()) add(walk.node().name);
        }
    }
}
