package qelt.trace.report;

import java.util.ArrayList;
import java.util.List;

/**
 * One node of an allocation-site tree: a method on the allocation stacks of
 * one type, with the objects and bytes whose stacks pass through it and
 * those allocated in it. The root stands for all of them and has no method.
 */
final class SiteNode {
    final String name;
    final long objects;
    final long bytes;
    /** Not final: a node at the deepest level kept takes those of the nodes folded into it (DepthCut). */
    long ownObjects;
    long ownBytes;
    final List<SiteNode> children = new ArrayList<>();
    /** With heap sampling, the errors of the estimates through the node and of its own (SiteErrors); else null. */
    SampleError error;
    SampleError ownError;

    SiteNode(String name, long objects, long bytes, long ownObjects, long ownBytes) {
        this.name = name;
        this.objects = objects;
        this.bytes = bytes;
        this.ownObjects = ownObjects;
        this.ownBytes = ownBytes;
    }

    static void fold(SiteNode ancestor, SiteNode folded) {
        ancestor.ownObjects += folded.ownObjects;
        ancestor.ownBytes += folded.ownBytes;
    }
}
