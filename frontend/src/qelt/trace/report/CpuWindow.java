package qelt.trace.report;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Deque;
import java.util.List;
import java.util.Map;

/**
 * The samples taken between two cumulative reports, as a sampling report of
 * their own: each node's samples, time and own time in the later tree less
 * those of the same path in the earlier one. A path whose samples did not
 * grow is left out, and so is a thread with nothing new.
 *
 * <p>The agent's counts only grow, except where its data started over: a
 * restart of the profile, or, in a folder without its earlier trees
 * (EarlierTrees), a thread's tree replaced when its outermost method
 * changed; with them, the replaced tree is still there and goes on growing
 * where the method comes back. A thread in which any path of the earlier
 * tree shrank or is gone is therefore measured from nothing: all its
 * samples are new. A
 * thread of the earlier report that is not in the later one adds nothing.
 *
 * <p>The trees are compared as the sampler timed them, which only grow; a
 * window is then charged its threads' own CPU time in it (chargedBetween),
 * the difference of their readings at its two ends.
 */
final class CpuWindow {
    private CpuWindow() {}

    /** The window's report; its method bills are the later report's, which give the locations their lines. */
    static SamplingReport between(CpuBaseline earlier, CpuBaseline later, List<MethodTotals> laterBills) {
        SamplingReport window = new SamplingReport();
        window.allMethods.addAll(laterBills);
        for (Map.Entry<String, CallNode> thread : later.threads.entrySet()) {
            CallNode before = earlier.threads.get(thread.getKey());
            if (before != null && shrank(before, thread.getValue())) before = null;
            CallNode grown = difference(thread.getValue(), before);
            if (grown == null) continue;
            SampledThread windowThread = new SampledThread(thread.getKey(), 0);
            windowThread.roots.addAll(grown.children);
            window.threads.add(windowThread);
        }
        return window;
    }

    /** The window, each thread charged its own CPU time in it where both ends have readings of it. */
    static SamplingReport chargedBetween(CpuBaseline earlier, CpuBaseline later, List<MethodTotals> laterBills) {
        SamplingReport window = between(earlier, later, laterBills);
        OwnCpuTime.charge(window, cpuBetween(earlier, later, window));
        return window;
    }

    /**
     * Each window thread's own CPU time in the window, in the order of its
     * threads (one a name); null where the later report has no readings.
     * A name that used less than before started over (a fresh profile):
     * all its time is then new.
     */
    static List<ThreadCpuTimes.Reading> cpuBetween(CpuBaseline earlier, CpuBaseline later, SamplingReport window) {
        if (later.cpuNanos == null) return null;
        List<ThreadCpuTimes.Reading> readings = new ArrayList<>();
        for (SampledThread thread : window.threads) {
            long now = later.cpuOf(thread.name);
            long before = earlier.cpuOf(thread.name);
            long nanos = now < 0 || before < 0 ? -1 : now >= before ? now - before : now;
            readings.add(new ThreadCpuTimes.Reading(thread.name, nanos));
        }
        return readings;
    }

    /** A node of one tree with the node of the same path in the other tree, which may be null. */
    private static final class Pair {
        final CallNode node;
        final CallNode other;
        /** The window's node made for this one, when the pair walks the later tree. */
        final CallNode made;

        Pair(CallNode node, CallNode other, CallNode made) {
            this.node = node;
            this.other = other;
            this.made = made;
        }
    }

    /** True when some path of earlier has fewer samples or less time in later, or none. */
    static boolean shrank(CallNode earlier, CallNode later) {
        Deque<Pair> pairs = new ArrayDeque<>();
        pairs.push(new Pair(earlier, later, null));
        while (!pairs.isEmpty()) {
            Pair pair = pairs.pop();
            CallNode before = pair.node;
            CallNode after = pair.other;
            if (after == null) {
                if (before.samples > 0 || before.time > 0) return true;
                continue;
            }
            if (after.samples < before.samples || after.time < before.time || after.ownTime < before.ownTime) {
                return true;
            }
            for (CallNode child : before.children) pairs.push(new Pair(child, after.child(child.name), null));
        }
        return false;
    }

    /** The tree of what later has beyond earlier (null: nothing), with later's order of children. */
    static CallNode difference(CallNode later, CallNode earlier) {
        CallNode root = grown(later, earlier);
        if (root == null) return null;
        Deque<Pair> pairs = new ArrayDeque<>();
        pairs.push(new Pair(later, earlier, root));
        while (!pairs.isEmpty()) {
            Pair pair = pairs.pop();
            for (CallNode child : pair.node.children) {
                CallNode before = pair.other == null ? null : pair.other.child(child.name);
                CallNode made = grown(child, before);
                if (made == null) continue;
                pair.made.children.add(made);
                pairs.push(new Pair(child, before, made));
            }
        }
        return root;
    }

    /** The node's growth since earlier, as a node without children; null when its samples did not grow. */
    private static CallNode grown(CallNode later, CallNode earlier) {
        long samples = later.samples - (earlier == null ? 0 : earlier.samples);
        long time = later.time - (earlier == null ? 0 : earlier.time);
        long ownTime = later.ownTime - (earlier == null ? 0 : earlier.ownTime);
        if (samples <= 0) return null;
        // Neither time can fall where no path shrank; the bounds only keep a cut-short report sane.
        return new CallNode(later.name, samples, Math.max(0, time), Math.max(0, ownTime));
    }
}
