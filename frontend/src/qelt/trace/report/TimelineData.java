package qelt.trace.report;

import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Set;

/**
 * The timeline's data: per snapshot its window's times, whether its samples
 * are known, its samples per thread with each thread's call tree of the
 * window ([name, samples, self samples, time, own time, children], under a
 * root named after the thread, times in nanoseconds) and whether the
 * thread is charged its own CPU time, its methods' totals, and its live
 * objects and bytes; for a scheduled snapshot its due time, how late it
 * was taken (ms) and the due times skipped before it. The page
 * sums the trees of a chosen range itself. All windows share one node
 * budget, so that a long series of a busy service still gives a page that
 * loads quickly; within a window its threads share the window's part.
 * Null when the folder has no snapshots.
 */
final class TimelineData {
    private TimelineData() {}

    static final int SERIES_NODES = 100000;
    static final int MOST_NODES_PER_WINDOW = 8000;
    static final int LEAST_NODES_PER_WINDOW = 300;

    static void write(JsonWriter json, List<File> series, NameTable names) throws IOException {
        if (series.isEmpty()) {
            json.value((String) null);
            return;
        }
        int perWindow = nodesPerWindow(series.size());
        json.beginObject().member("allThreads", names.index(FlameData.ALL_THREADS));
        json.name("windows").beginArray();
        SeriesWindows.read(series, window -> writeWindow(json, window, perWindow, names));
        json.endArray().endObject();
    }

    static int nodesPerWindow(int windows) {
        return Math.max(LEAST_NODES_PER_WINDOW, Math.min(MOST_NODES_PER_WINDOW, SERIES_NODES / windows));
    }

    private static void writeWindow(JsonWriter json, SeriesWindow window, int nodes, NameTable names) {
        json.beginObject().member("name", window.name).member("start", window.start).member("end", window.end);
        json.name("known").value(window.cpu != null);
        json.member("due", window.due).member("late", window.late).member("skipped", window.skipped);
        json.name("heap").value(window.hasHeap).member("objects", window.liveObjects).member("bytes", window.liveBytes);
        SampleError.write(json.name("error"), window.liveError, window.liveObjects, window.liveBytes);
        long samples = window.cpu == null ? 0 : window.cpu.treeSamples();
        json.member("samples", samples).name("threads").beginArray();
        if (window.cpu != null) writeThreads(json, window.cpu, nodes, names);
        json.endArray().name("methods").beginArray();
        if (window.methods != null) writeMethods(json, window.methods, names);
        json.endArray().endObject();
    }

    /**
     * The window's methods as [name, samples, self samples, time, own time],
     * the most sampled first, at most MethodData.MAX_ROWS of them: a range's
     * hot methods are summed from these, not from the trees, which leave
     * their lightest nodes out.
     */
    private static void writeMethods(JsonWriter json, List<MethodTotals> methods, NameTable names) {
        List<MethodTotals> sorted = new ArrayList<>(methods);
        sorted.sort((a, b) -> Long.compare(b.samples, a.samples));
        for (MethodTotals method : sorted.subList(0, Math.min(sorted.size(), MethodData.MAX_ROWS))) {
            json.beginArray().value(names.index(method.name)).value(method.samples).value(method.selfSamples);
            json.value(method.time).value(method.selfTime).endArray();
        }
    }

    /** Each thread as [name, samples, nodes left out, tree, charged its own CPU time]. */
    private static void writeThreads(JsonWriter json, SamplingReport cpu, int nodes, NameTable names) {
        List<SampledThread> threads = cpu.threads;
        CallNode[] roots = new CallNode[threads.size()];
        int[] sizes = new int[roots.length];
        for (int i = 0; i < roots.length; i++) {
            roots[i] = CallTrees.ofThread(threads.get(i));
            sizes[i] = size(roots[i]);
        }
        int[] shares = fairShares(sizes, nodes);
        for (int i = 0; i < roots.length; i++) {
            CallNode root = roots[i];
            NodeBudget<CallNode> budget = new NodeBudget<>(NodeBudget.CALLS);
            Set<CallNode> kept = budget.keep(root, shares[i]);
            json.beginArray().value(names.index(root.name)).value(root.samples).value(budget.leftOut(root, kept));
            FlameData.writeTree(json, root, kept, names);
            json.value(threads.get(i).ownClock()).endArray();
        }
    }

    /**
     * Splits total among trees of these sizes: a tree smaller than an even
     * share of what is left keeps all its nodes, and what it leaves goes to
     * the bigger ones. A window's threads are often many small trees and a
     * few big ones; each keeps its root at least.
     */
    static int[] fairShares(int[] sizes, int total) {
        Integer[] smallestFirst = new Integer[sizes.length];
        for (int i = 0; i < sizes.length; i++) smallestFirst[i] = i;
        Arrays.sort(smallestFirst, (a, b) -> Integer.compare(sizes[a], sizes[b]));
        int[] shares = new int[sizes.length];
        int left = total;
        for (int k = 0; k < smallestFirst.length; k++) {
            int i = smallestFirst[k];
            shares[i] = Math.max(1, Math.min(sizes[i], left / (smallestFirst.length - k)));
            left -= shares[i];
        }
        return shares;
    }

    static int size(CallNode root) {
        int nodes = 0;
        for (TreeWalk<CallNode> walk = new TreeWalk<>(root, node -> node.children); walk.next(); ) {
            if (!walk.leaving()) nodes++;
        }
        return nodes;
    }
}
