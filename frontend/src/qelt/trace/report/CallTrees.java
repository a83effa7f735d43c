package qelt.trace.report;

import java.util.List;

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
                mergeInto(root, top);
            }
        }
        return root;
    }

    private static void mergeInto(CallNode parent, CallNode node) {
        CallNode same = parent.child(node.name);
        if (same == null) {
            same = new CallNode(node.name, 0, 0, 0);
            parent.children.add(same);
        }
        same.samples += node.samples;
        same.time += node.time;
        same.ownTime += node.ownTime;
        for (CallNode child : node.children) mergeInto(same, child);
    }
}
