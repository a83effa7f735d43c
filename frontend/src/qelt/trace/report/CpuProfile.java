package qelt.trace.report;

import java.io.IOException;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * cpu.pb.gz: the call trees as a pprof profile. Each tree node that samples
 * ended in is one sample of its stack, with the samples and the own CPU
 * nanoseconds, labelled with its thread: the thread's own CPU time where
 * threads-cpu.txt has it (each of its samples weighing its share,
 * OwnCpuTime), else the sampler's readings. The trees carry no lines, so a
 * method's location shows the line it was most often sampled at, and its
 * start line is the lowest line it was sampled at. Functions are named as
 * FrameNames gives them, with the full name as their system name. Every
 * sample carries the run's labels too (ProfileHeader).
 */
final class CpuProfile {
    private CpuProfile() {}

    static final String FILE = "cpu.pb.gz";

    /** The profile of the whole run. */
    static byte[] of(SamplingReport report, RunInfo run) throws IOException {
        return of(report, run, false, FrameNames.ofTrees(roots(report)), false);
    }

    /** The profile of a snapshot's window: the report holds the samples of the window alone. */
    static byte[] ofWindow(SamplingReport report, RunInfo run) throws IOException {
        return of(report, run, true, FrameNames.ofTrees(roots(report)), false);
    }

    /** Parts of a billion: a sample's share of all, fine enough that rounding each sample moves no figure shown. */
    static final long SHARE_SCALE = 1_000_000_000;

    /**
     * The profile of the run or of its window, its frames named as names
     * gives them: profiles to be read together share one naming. With
     * shares, a third sample type, "share" in parts per billion of the
     * profile's samples, lets two profiles of different lengths be
     * subtracted as shares (pprof -diff_base with -sample_index=share).
     */
    static byte[] of(SamplingReport report, RunInfo run, boolean window, FrameNames names, boolean shares)
            throws IOException {
        String startKey = window ? RunInfo.WINDOW_START_MILLIS : RunInfo.START_MILLIS;
        String endKey = window ? RunInfo.WINDOW_END_MILLIS : RunInfo.END_MILLIS;
        String span = window ? " since the snapshot before" : "";
        PprofBuilder profile = new PprofBuilder();
        profile.sampleType("samples", "count").sampleType("cpu", "nanoseconds");
        if (shares) profile.sampleType("share", "ppb");
        profile.defaultSampleType("samples");
        // The sampler takes a trace of every thread about once a millisecond.
        profile.period("cpu", "nanoseconds", 1_000_000);
        ProfileHeader.apply(profile, run, startKey, endKey);
        String program = run.text(RunInfo.PROGRAM);
        if (program != null) profile.comment("CPU samples of " + program + span);
        Map<String, MethodTotals> methods = new HashMap<>();
        for (MethodTotals method : report.allMethods) methods.put(method.name, method);
        Frames frames = new Frames(profile, methods, names);
        long total = shares ? report.treeSamples() : 0;
        for (SampledThread thread : report.threads) {
            for (CallNode root : thread.roots) addSamples(frames, thread.name, root, total);
        }
        return profile.gzipped();
    }

    static List<CallNode> roots(SamplingReport report) {
        List<CallNode> roots = new ArrayList<>();
        for (SampledThread thread : report.threads) roots.addAll(thread.roots);
        return roots;
    }

    /** The tree's samples; with a total, each also carries its share of it. */
    private static void addSamples(Frames frames, String thread, CallNode root, long total) {
        CallerStack stack = new CallerStack();
        for (TreeWalk<CallNode> walk = new TreeWalk<>(root, node -> node.children); walk.next(); ) {
            if (walk.leaving()) {
                stack.pop();
                continue;
            }
            CallNode node = walk.node();
            stack.push(frames.location(node.name));
            long self = node.selfSamples();
            if (self > 0 || node.ownTime > 0) {
                long[] values = total > 0
                        ? new long[] {self, node.ownTime, Math.round((double) self * SHARE_SCALE / total)}
                        : new long[] {self, node.ownTime};
                frames.profile.sample(stack.leafFirst(), values, "thread", thread);
            }
        }
    }

    /** What a method's location is made from: its bill's lines and its name in the exports. */
    private static final class Frames {
        final PprofBuilder profile;
        final Map<String, MethodTotals> methods;
        final FrameNames names;
        private final Map<String, Long> made = new HashMap<>();

        Frames(PprofBuilder profile, Map<String, MethodTotals> methods, FrameNames names) {
            this.profile = profile;
            this.methods = methods;
            this.names = names;
        }

        long location(String name) {
            Long id = made.get(name);
            if (id == null) {
                id = Long.valueOf(make(name));
                made.put(name, id);
            }
            return id.longValue();
        }

        private long make(String name) {
            MethodTotals totals = methods.get(name);
            long hottest = 0;
            long lowest = 0;
            long most = 0;
            if (totals != null) {
                for (LineCount line : totals.lines) {
                    if (line.line <= 0) continue; // native and unknown frames have no source line
                    if (line.samples > most) {
                        most = line.samples;
                        hottest = line.line;
                    }
                    if (lowest == 0 || line.line < lowest) lowest = line.line;
                }
            }
            return profile.location(name, names.of(name), hottest, lowest);
        }
    }
}
