package qelt.trace.report;

import java.io.File;
import java.io.IOException;
import java.io.Writer;
import java.util.List;
import java.util.Set;

/**
 * window/calls.txt: the call trees of a snapshot's window, thread by
 * thread, in the lines of cpu.txt ("Thread|name|last sample",
 * "CallTree|level|thread|name|count|time|own", "begin children", "end
 * children"), the window keeping at most NODES of its heaviest nodes: the
 * samples of a node left out stay in its caller's. Before them, one
 * "AllMethods|i|all|name|samples|self|time|self time|" line a method gives
 * its totals over the whole window, each sample counted once
 * (SampledMethods), from the trees before any node was left out: a range's
 * hot methods are summed from these, exact. It is written with the
 * rest of window/ from the window just computed, so that the timeline of a
 * long series reads these small files, not the cumulative cpu.txt of every
 * snapshot again. Its times are nanoseconds, charged as the window was
 * (OwnCpuTime): the first line says so, and a "ThreadCpu|nanoseconds" line
 * after a Thread line gives that thread's own CPU time in the window.
 * Names are written as the agent writes them (LineNames).
 */
final class WindowCalls {
    private WindowCalls() {}

    static final String FILE = "calls.txt";
    static final int NODES = TimelineData.MOST_NODES_PER_WINDOW;

    static void write(File file, SamplingReport window) throws IOException {
        List<SampledThread> threads = window.threads;
        CallNode[] roots = new CallNode[threads.size()];
        int[] sizes = new int[roots.length];
        for (int i = 0; i < roots.length; i++) {
            roots[i] = CallTrees.ofThread(threads.get(i));
            sizes[i] = TimelineData.size(roots[i]);
        }
        // Each thread's root is the thread itself, not a line: it takes one node more than its share.
        int[] shares = TimelineData.fairShares(sizes, NODES + roots.length);
        SafeFiles.writeText(file, out -> {
            out.write(SamplingReportParser.NANOSECONDS + "\n");
            int index = 0;
            for (SampledMethods.Totals method : SampledMethods.of(threads).values()) {
                out.write("AllMethods|" + index++ + "|all|" + LineNames.encode(method.name) + "|" + method.samples + "|"
                        + method.selfSamples + "|" + method.time + "|" + method.selfTime + "|\n");
            }
            for (int i = 0; i < roots.length; i++) {
                SampledThread thread = threads.get(i);
                out.write("Thread|" + LineNames.encode(thread.name) + "|" + thread.lastSampleTime + "\n");
                if (thread.ownClock()) out.write("ThreadCpu|" + thread.cpuNanos + "\n");
                Set<CallNode> kept = new NodeBudget<CallNode>(NodeBudget.CALLS).keep(roots[i], shares[i]);
                String name = LineNames.encode(thread.name);
                for (CallNode top : NodeBudget.keptOf(roots[i].children, kept)) writeTree(out, name, top, kept);
            }
        });
    }

    /** thread: the thread's name as the lines write it. */
    private static void writeTree(Writer out, String thread, CallNode top, Set<CallNode> kept) throws IOException {
        int level = -1;
        for (TreeWalk<CallNode> walk = new TreeWalk<>(top, node -> NodeBudget.keptOf(node.children, kept));
                walk.next(); ) {
            if (walk.leaving()) {
                out.write("end children\n");
                level--;
                continue;
            }
            CallNode node = walk.node();
            level++;
            out.write("CallTree|" + level + "|" + thread + "|" + LineNames.encode(node.name) + "|" + node.samples
                    + "|" + node.time + "|" + node.ownTime + "\nbegin children\n");
        }
    }
}
