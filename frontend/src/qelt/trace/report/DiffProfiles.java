package qelt.trace.report;

import java.io.IOException;
import java.util.ArrayList;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Set;

/**
 * The CPU profiles of both runs as pprof files to be read together, as in
 * go tool pprof -diff_base=diff-before.cpu.pb.gz diff-after.cpu.pb.gz: the
 * samples compared (a snapshot's window, where that was compared), with
 * the sample types of cpu.pb.gz and one naming of functions for both. The
 * exports shorten a name to class and method unless two overloads would
 * merge (FrameNames), which depends on the names a profile holds; so each
 * profile is made knowing the other's names too, through a thread of no
 * samples that holds them, which adds functions and no sample.
 */
final class DiffProfiles {
    private DiffProfiles() {}

    static final String BEFORE_FILE = "diff-before." + CpuProfile.FILE;
    static final String AFTER_FILE = "diff-after." + CpuProfile.FILE;

    static byte[] of(DiffSide side, DiffSide other) throws IOException {
        SamplingReport report = new SamplingReport();
        report.allMethods.addAll(side.cpu.allMethods);
        report.threads.addAll(side.cpu.threads);
        SampledThread names = new SampledThread("", 0);
        for (String name : names(other.cpu)) names.roots.add(new CallNode(name, 0, 0, 0));
        report.threads.add(names);
        RunInfo run = side.reports.run;
        return side.window ? CpuProfile.ofWindow(report, run) : CpuProfile.of(report, run);
    }

    /** Every method name in the report's call trees. */
    static Set<String> names(SamplingReport report) {
        Set<String> names = new LinkedHashSet<>();
        List<CallNode> roots = new ArrayList<>();
        for (SampledThread thread : report.threads) roots.addAll(thread.roots);
        for (CallNode root : roots) {
            for (TreeWalk<CallNode> walk = new TreeWalk<>(root, node -> node.children); walk.next(); ) {
                if (!walk.leaving()) names.add(walk.node().name);
            }
        }
        return names;
    }
}
