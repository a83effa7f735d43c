package qelt.trace.report;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Deque;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * One calling context of two call trees laid over each other: the node of
 * the same path in the after-run (its samples and times, zero where the
 * path is gone) and in the before-run (its samples, zero where the path is
 * new), and how likely sampling alone made the two differ. Children keep the after-run's order, the paths only the before-run
 * has after them.
 */
final class DiffNode {
    final String name;
    long samples;
    long selfSamples;
    long time;
    long ownTime;
    long beforeSamples;
    long beforeSelf;
    /** The chance the change of its share is sampling's alone, corrected for the view's frames; -1 untested. */
    double chance = -1;
    final List<DiffNode> children = new ArrayList<>();
    private Map<String, DiffNode> byName;

    DiffNode(String name) {
        this.name = name;
    }

    /** The two trees over each other, under a root of the name given; either tree may be null. */
    static DiffNode of(String rootName, CallNode before, CallNode after) {
        DiffNode root = new DiffNode(rootName);
        if (after != null) root.add(after, false);
        if (before != null) root.add(before, true);
        return root;
    }

    /** Adds the counts of tree, its root on this node, path by path; walked with a stack of its own. */
    void add(CallNode tree, boolean before) {
        Deque<DiffNode> into = new ArrayDeque<>();
        into.push(this);
        count(tree, before);
        for (TreeWalk<CallNode> walk = new TreeWalk<>(tree, node -> node.children); walk.next(); ) {
            if (walk.node() == tree) continue; // the root is this node, counted above
            if (walk.leaving()) {
                into.pop();
                continue;
            }
            DiffNode child = into.peek().child(walk.node().name);
            child.count(walk.node(), before);
            into.push(child);
        }
    }

    private void count(CallNode node, boolean before) {
        if (before) {
            beforeSamples += node.samples;
            beforeSelf += node.selfSamples();
        } else {
            samples += node.samples;
            selfSamples += node.selfSamples();
            time += node.time;
            ownTime += node.ownTime;
        }
    }

    /** The child of this name (DiffNames), made when there is none. */
    private DiffNode child(String childName) {
        if (byName == null) byName = new HashMap<>();
        String key = DiffNames.key(childName);
        DiffNode child = byName.get(key);
        if (child == null) {
            child = new DiffNode(childName);
            byName.put(key, child);
            children.add(child);
        }
        return child;
    }

    /** The children the after-run sampled, which the flame graph draws. */
    List<DiffNode> drawn() {
        List<DiffNode> drawn = new ArrayList<>(children.size());
        for (DiffNode child : children) {
            if (child.samples > 0) drawn.add(child);
        }
        return drawn;
    }

    static final NodeBudget.Shape<DiffNode> AFTER = new NodeBudget.Shape<DiffNode>() {
        @Override
        public long weight(DiffNode node) {
            return node.samples;
        }

        @Override
        public List<DiffNode> children(DiffNode node) {
            return node.drawn();
        }
    };
}
