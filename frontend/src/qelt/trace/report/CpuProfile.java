package qelt.trace.report;

import java.io.IOException;
import java.util.HashMap;
import java.util.Map;

/**
 * cpu.pb.gz: the call trees as a pprof profile. Each tree node that samples
 * ended in is one sample of its stack, with the samples and the own CPU
 * milliseconds, labelled with its thread. The trees carry no lines, so a
 * method's location shows the line it was most often sampled at, and its
 * start line is the lowest line it was sampled at.
 */
final class CpuProfile {
    private CpuProfile() {}

    static final String FILE = "cpu.pb.gz";

    static byte[] of(SamplingReport report, RunInfo run) throws IOException {
        PprofBuilder profile = new PprofBuilder();
        profile.sampleType("samples", "count").sampleType("cpu", "milliseconds").defaultSampleType("samples");
        profile.period("cpu", "milliseconds", 1);
        profile.times(run.number(RunInfo.START_MILLIS), run.number(RunInfo.END_MILLIS));
        String program = run.text(RunInfo.PROGRAM);
        if (program != null) profile.comment("CPU samples of " + program);
        Map<String, MethodTotals> methods = new HashMap<>();
        for (MethodTotals method : report.allMethods) methods.put(method.name, method);
        for (ThreadProfile thread : report.threads) {
            for (CallNode root : thread.roots) addSamples(profile, methods, thread.name, root, new CallerStack());
        }
        return profile.gzipped();
    }

    private static void addSamples(PprofBuilder profile, Map<String, MethodTotals> methods, String thread,
            CallNode node, CallerStack stack) {
        stack.push(location(profile, methods, node.name));
        long self = node.selfSamples();
        if (self > 0 || node.ownTime > 0) {
            profile.sample(stack.leafFirst(), new long[] {self, node.ownTime}, "thread", thread);
        }
        for (CallNode child : node.children) addSamples(profile, methods, thread, child, stack);
        stack.pop();
    }

    private static long location(PprofBuilder profile, Map<String, MethodTotals> methods, String name) {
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
        return profile.location(name, hottest, lowest);
    }
}
