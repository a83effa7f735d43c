package qelt.trace.report;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Deque;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * Charges each thread's samples the thread's own CPU time (ThreadCpuTimes)
 * in place of the sampler's readings: each sample of a thread weighs the
 * thread's CPU nanoseconds over its counted samples, in its tree and its
 * earlier trees (EarlierTrees) alike, so a thread's nodes add up to its time
 * (less the share of samples its trees lack: a folder from before the
 * earlier trees were kept). A thread with no reading keeps the sampler's
 * times. The report's times are nanoseconds before and after.
 */
final class OwnCpuTime {
    private OwnCpuTime() {}

    /**
     * Each thread's reading, -1 for none. Readings are in the order of the
     * report's threads, and are paired by their place among those of the
     * same name, which does not move when threads of other names end or
     * begin in between; a name with more or fewer readings than threads
     * pairs none.
     */
    static long[] paired(List<SampledThread> threads, List<ThreadCpuTimes.Reading> readings) {
        long[] paired = new long[threads.size()];
        Arrays.fill(paired, -1);
        if (readings == null) return paired;
        Map<String, List<Long>> byName = new HashMap<>();
        for (ThreadCpuTimes.Reading reading : readings) {
            byName.computeIfAbsent(reading.name, name -> new ArrayList<>()).add(reading.nanos);
        }
        Map<String, Integer> counts = new HashMap<>();
        for (SampledThread thread : threads) counts.merge(thread.name, 1, Integer::sum);
        Map<String, Integer> taken = new HashMap<>();
        for (int i = 0; i < paired.length; i++) {
            String name = threads.get(i).name;
            List<Long> named = byName.get(name);
            if (named == null || named.size() != counts.get(name)) continue;
            int place = taken.merge(name, 1, Integer::sum) - 1;
            paired[i] = named.get(place);
        }
        return paired;
    }

    /** Charges every thread that has a reading; none without readings (an older folder, another host). */
    static void charge(SamplingReport report, List<ThreadCpuTimes.Reading> readings) {
        if (readings == null) return;
        long[] nanos = paired(report.threads, readings);
        Map<String, long[]> billed = new HashMap<>();
        for (int i = 0; i < nanos.length; i++) {
            SampledThread thread = report.threads.get(i);
            if (nanos[i] >= 0) chargeThread(thread, nanos[i]);
            for (MethodTotals method : thread.methods) {
                long[] times = billed.computeIfAbsent(method.name, name -> new long[2]);
                times[0] += method.time;
                times[1] += method.selfTime;
            }
        }
        List<MethodTotals> all = new ArrayList<>(report.allMethods.size());
        for (MethodTotals method : report.allMethods) {
            long[] times = billed.get(method.name);
            all.add(times == null ? method : withTimes(method, times[0], times[1]));
        }
        report.allMethods.clear();
        report.allMethods.addAll(all);
    }

    /** Chargeable samples: the counted ones, or, in a window (no bills), those of its trees. */
    static long samplesOf(SampledThread thread) {
        long counted = thread.countedSamples();
        return counted > 0 ? counted : thread.treeSamples();
    }

    static void chargeThread(SampledThread thread, long cpuNanos) {
        thread.cpuNanos = cpuNanos;
        long samples = samplesOf(thread);
        if (samples == 0) return;
        double perSample = (double) cpuNanos / samples;
        long[] selfSeen = {0};
        for (CallNode root : thread.roots) chargeTree(root, perSample, selfSeen);
        List<MethodTotals> bills = new ArrayList<>(thread.methods.size());
        for (MethodTotals method : thread.methods) {
            bills.add(withTimes(method, Math.round(method.samples * perSample),
                    Math.round(method.selfSamples * perSample)));
        }
        thread.methods.clear();
        thread.methods.addAll(bills);
    }

    /**
     * Own times are cut from one running sum of the thread's self samples,
     * so that they add up to the thread's time exactly, whatever the
     * rounding; a node's time is its own and its callees'.
     */
    private static void chargeTree(CallNode root, double perSample, long[] selfSeen) {
        Deque<CallNode> path = new ArrayDeque<>();
        for (TreeWalk<CallNode> walk = new TreeWalk<>(root, node -> node.children); walk.next(); ) {
            CallNode node = walk.node();
            if (!walk.leaving()) {
                long before = Math.round(selfSeen[0] * perSample);
                selfSeen[0] += node.selfSamples();
                node.ownTime = Math.round(selfSeen[0] * perSample) - before;
                node.time = node.ownTime;
                path.push(node);
                continue;
            }
            path.pop();
            if (!path.isEmpty()) path.peek().time += node.time;
        }
    }

    private static MethodTotals withTimes(MethodTotals method, long time, long selfTime) {
        return new MethodTotals(method.name, method.samples, method.selfSamples, time, selfTime, method.lines);
    }
}
