package qelt.trace.report;

import java.util.ArrayList;
import java.util.List;

/** One node of a call tree: a method in one calling context, with its samples and CPU time. */
final class CallNode {
    final String name;
    long samples;
    long time;
    long ownTime;
    final List<CallNode> children = new ArrayList<>();

    CallNode(String name, long samples, long time, long ownTime) {
        this.name = name;
        this.samples = samples;
        this.time = time;
        this.ownTime = ownTime;
    }

    /** Samples that ended in this node: its own minus what its children took. */
    long selfSamples() {
        long self = samples;
        for (CallNode child : children) self -= child.samples;
        return Math.max(0L, self);
    }

    /** Takes a node folded into this one from below the deepest level kept (DepthCut): its own time. */
    static void fold(CallNode ancestor, CallNode folded) {
        ancestor.ownTime += folded.ownTime;
    }

    /** The child of this name, or null. Children are few, so a scan is cheap. */
    CallNode child(String childName) {
        for (CallNode child : children) {
            if (child.name.equals(childName)) return child;
        }
        return null;
    }
}
