package qelt.trace.report;

import java.util.ArrayDeque;
import java.util.Deque;
import java.util.List;
import java.util.Map;

/** The trees the flame graph draws: each thread's under a root of its own, and all threads merged. */
final class CallTrees {
    private CallTrees() {}

    /** A root named after the thread, above the thread's call tree. */
    static CallNode ofThread(SampledThread thread) {
        CallNode root = new CallNode(thread.name, 0, 0, 0);
        for (CallNode top : thread.roots) {
            root.children.add(top);
            root.samples += top.samples;
            root.time += top.time;
        }
        return root;
    }

    /** The trees of all threads added up path by path under one root. */
    static CallNode merged(String rootName, List<SampledThread> threads) {
        CallNode root = new CallNode(rootName, 0, 0, 0);
        for (SampledThread thread : threads) {
            for (CallNode top : thread.roots) {
                root.samples += top.samples;
                root.time += top.time;
                mergeInto(root, top, null);
            }
        }
        return root;
    }

    /**
     * Adds the tree of top under parent, each node to the child of its name
     * on the same path. Nodes made anew take their names from names, where
     * given, so that a tree kept for long holds each name once.
     */
    static void mergeInto(CallNode parent, CallNode top, Map<String, String> names) {
        Deque<CallNode> into = new ArrayDeque<>();
        into.push(parent);
        for (TreeWalk<CallNode> walk = new TreeWalk<>(top, node -> node.children); walk.next(); ) {
            if (walk.leaving()) {
                into.pop();
            } else {
                into.push(addTo(into.peek(), walk.node(), names));
            }
        }
    }

    /** The child of parent that node is merged into, with node's counts added. */
    private static CallNode addTo(CallNode parent, CallNode node, Map<String, String> names) {
        CallNode same = parent.child(node.name);
        if (same == null) {
            String name = names == null ? node.name : names.computeIfAbsent(node.name, n -> n);
            same = new CallNode(name, 0, 0, 0);
            parent.children.add(same);
        }
        same.samples += node.samples;
        same.time += node.time;
        same.ownTime += node.ownTime;
        return same;
    }
}
