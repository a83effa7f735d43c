package qelt.e2e;

import java.io.File;
import java.util.ArrayDeque;
import java.util.Collections;
import java.util.Deque;

/**
 * A thread whose stack is deeper than the sampler's traces (1,000 frames): two methods calling each other
 * 1,501 frames deep, and 3,000 deep, beyond the depth a walk reaches, with fib at the bottom. Its traces are
 * cut, so each holds the thread's outermost frames, the cut's marker and its innermost frames: nearly
 * every sample of the thread is in its one call tree, under the thread's outermost frame, through the
 * marker, and the exports name the marker too.
 */
final class DeepStacks {
    private DeepStacks() {}

    private static final String MAIN = "qelt.examples.Recursion";
    private static final String THREAD = "fib";
    private static final String MARKER = "(deep stack).frames left out()";
    private static final String MARKER_FRAME = ";(deep stack).frames left out;";
    private static final long LEAST_SAMPLES = 1000;

    static void run(Setup setup, Check check) throws Exception {
        recursion(setup, check, "1501", "6");
        recursion(setup, check, "3000", "4");
    }

    private static void recursion(Setup setup, Check check, String depth, String seconds) throws Exception {
        JvmRun run = JvmRun.run(setup, new File(setup.work, "depth-" + depth),
                Collections.singletonMap("QUARNEL_HOST_STATS", "1"), JvmRun.agent(setup, "0,10,1"), MAIN, seconds,
                depth);
        if (!Scenarios.ranCleanly(run, 0, check)) return;
        CpuReport cpu = CpuReport.parse(Scenarios.text(run, "cpu.txt", check));
        check.addAll(cpu.problems);
        CpuReport.ThreadBlock thread = cpu.thread(THREAD);
        if (thread == null || thread.root == null) {
            check.fail(depth + " deep: no call tree of the thread " + THREAD);
            return;
        }
        // Each sample has one frame of its own: the methods' own counts add up to the thread's samples,
        // whether or not the tree kept them.
        long samples = 0;
        for (CpuReport.Bill bill : thread.bills.values()) samples += bill.direct;
        long inTree = thread.root.count, throughMarker = countThrough(thread.root, MARKER);
        String counts = String.format("%s deep: %d samples, %d in the tree under %s, %d through the marker; %s",
                depth, samples, inTree, thread.root.method, throughMarker, hostStats(run.stderr));
        System.out.println(counts);
        check.that(samples >= LEAST_SAMPLES, "too few samples: " + counts);
        check.that(inTree * 100 >= samples * 99, "fewer than 99% of the samples in the call tree: " + counts);
        check.equal("java.lang.Thread.run(()V)", thread.root.method, depth + " deep: the tree's root");
        // The thread descends for a few milliseconds, then stays deeper than any trace.
        check.that(throughMarker * 100 >= inTree * 95, "fewer than 95% of the tree through the marker: " + counts);
        check.that(CollapsedStacks.total(run.report("cpu.collapsed"), MARKER_FRAME, check) >= throughMarker,
                depth + " deep: cpu.collapsed does not name the marker in the stacks through it");
    }

    private static long countThrough(CpuReport.Node root, String method) {
        long count = 0;
        Deque<CpuReport.Node> pending = new ArrayDeque<>();
        pending.push(root);
        while (!pending.isEmpty()) {
            CpuReport.Node node = pending.pop();
            if (node.method.equals(method)) {
                count += node.count;
                continue;
            }
            for (CpuReport.Node child : node.children) pending.push(child);
        }
        return count;
    }

    private static String hostStats(String stderr) {
        StringBuilder stats = new StringBuilder();
        for (String line : stderr.split("\n"))
            if (line.startsWith("Quarnel host: ")) stats.append(line.substring("Quarnel host: ".length())).append("; ");
        return stats.toString();
    }
}
