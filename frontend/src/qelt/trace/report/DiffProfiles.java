package qelt.trace.report;

import java.io.IOException;
import java.util.ArrayList;
import java.util.List;

/**
 * The CPU profiles of both runs as pprof files to be read together, as in
 * go tool pprof -diff_base=diff-before.cpu.pb.gz diff-after.cpu.pb.gz: the
 * samples compared (a snapshot's window, where that was compared), with
 * the sample types of cpu.pb.gz and "share" (of each run's samples, what
 * the page compares), and one naming of functions for both. The
 * exports shorten a name to class and method unless two overloads would
 * merge (FrameNames), which depends on the names a profile holds: here on
 * the names of both, a hidden class's without its address (DiffNames).
 */
final class DiffProfiles {
    private DiffProfiles() {}

    static final String BEFORE_FILE = "diff-before." + CpuProfile.FILE;
    static final String AFTER_FILE = "diff-after." + CpuProfile.FILE;

    static byte[] of(DiffSide side, DiffSide other) throws IOException {
        List<CallNode> roots = new ArrayList<>(CpuProfile.roots(side.cpu));
        roots.addAll(CpuProfile.roots(other.cpu));
        return CpuProfile.of(side.cpu, side.reports.run, side.window, FrameNames.ofTrees(roots, DiffNames::key), true);
    }
}
