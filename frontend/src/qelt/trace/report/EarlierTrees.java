package qelt.trace.report;

import java.io.File;
import java.io.IOException;
import java.util.List;

/**
 * cpu-earlier.txt: the call trees a thread's tree held before it started
 * over with another outermost method (the agent keeps one tree for each such
 * method), as the agent gives them with the sampling report, from the same
 * moment: for each thread that has any, its thread line as cpu.txt has it,
 * then each earlier tree in cpu.txt's tree lines. Read with cpu.txt, a
 * thread's trees are then its tree there and its earlier ones, one under
 * each outermost method (a tree under the method of another is merged into
 * it), and every counted sample is in them. A folder without the file, from
 * before the trees were kept, reads as cpu.txt alone.
 */
public final class EarlierTrees {
    private EarlierTrees() {}

    public static final String FILE = "cpu-earlier.txt";

    /** The folder's sampling report with its earlier trees; null when it has no cpu.txt. */
    static SamplingReport read(File folder) throws IOException {
        String cpu = SavedReports.readIfThere(new File(folder, SavedReports.CPU_FILE));
        return cpu == null ? null : parse(cpu, SavedReports.readIfThere(new File(folder, FILE)));
    }

    /** cpu.txt's report with the trees of the earlier text (null: none) given to its threads. */
    static SamplingReport parse(String cpu, String earlier) {
        SamplingReport report = SamplingReportParser.parse(cpu);
        if (earlier != null) {
            SamplingReport earlierReport = SamplingReportParser.parse(earlier);
            addTo(report, earlierReport.threads);
            report.cut.add(earlierReport.cut);
        }
        return report;
    }

    /**
     * Gives each thread of earlier its trees: to the thread of the report
     * with the same thread line, the threads taken in the report's order (names
     * need not be unique). A thread line that is not in the report, which
     * the agent never writes, stands as a thread of its own, so that its
     * samples still count.
     */
    static void addTo(SamplingReport report, List<SampledThread> earlier) {
        int next = 0;
        for (SampledThread thread : earlier) {
            if (thread.roots.isEmpty()) continue;
            int at = indexOf(report.threads, thread, next);
            if (at < 0) {
                SampledThread alone = new SampledThread(thread.name, thread.lastSampleTime);
                report.threads.add(alone);
                addTrees(alone, thread.roots);
                continue;
            }
            addTrees(report.threads.get(at), thread.roots);
            next = at + 1;
        }
    }

    private static int indexOf(List<SampledThread> threads, SampledThread line, int from) {
        for (int i = from; i < threads.size(); i++) {
            SampledThread thread = threads.get(i);
            if (thread.name.equals(line.name) && thread.lastSampleTime == line.lastSampleTime) return i;
        }
        return -1;
    }

    /** Each tree merged into the thread's tree of the same outermost method, or added beside them. */
    private static void addTrees(SampledThread thread, List<CallNode> trees) {
        for (CallNode tree : trees) {
            thread.earlierTrees++;
            CallNode same = null;
            for (CallNode root : thread.roots) {
                if (root.name.equals(tree.name)) same = root;
            }
            if (same == null) {
                thread.roots.add(tree);
                continue;
            }
            same.samples += tree.samples;
            same.time += tree.time;
            same.ownTime += tree.ownTime;
            for (CallNode child : tree.children) CallTrees.mergeInto(same, child, null);
        }
    }
}
