package qelt.trace.report;

import java.util.ArrayList;
import java.util.Comparator;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The methods and the threads of two runs side by side. A method row is
 * [name, before samples, before self samples, after samples, after self
 * samples, total chance, self chance], counted once per sample from the
 * call trees (SampledMethods), so that shares of each run's tree samples
 * compare; a method of one run alone has zeros in the other. A chance is
 * that of sampling alone changing the share so, in parts per million,
 * corrected for all methods tested (-1: too few samples to test). The rows
 * come those whose self share changed beyond chance first, then those whose
 * total share did (slower in their callees), each the largest self change
 * first, then the largest total change; the rows carried are the first. A thread row is [name, before samples, after samples, in
 * before, in after, before CPU ns, after CPU ns], the call-tree samples of
 * the threads of that name (a snapshot's window has no other count) and
 * the CPU time their trees are charged: the threads' own, where the run
 * has their readings (OwnCpuTime), else the sampler's.
 */
final class DiffMethods {
    private DiffMethods() {}

    static final int MAX_ROWS = MethodData.MAX_ROWS;

    /** One method in both runs; a run it was not sampled in gives zeros. */
    static final class Row {
        final String name;
        final long[] before = new long[2];
        final long[] after = new long[2];
        /** The chances sampling alone changed the total and the self share so, corrected; -1 untested. */
        double totalChance = -1;
        double selfChance = -1;

        Row(String name) {
            this.name = name;
        }

        /** Whether the self share changed by more than chance at the page's confidence. */
        boolean selfChanged() {
            return selfChance >= 0 && selfChance < ChanceTest.SIGNIFICANCE;
        }

        boolean totalChanged() {
            return totalChance >= 0 && totalChance < ChanceTest.SIGNIFICANCE;
        }

        /**
         * 2 where the self share changed beyond chance, 1 where only the total
         * did (a method made slower in its callees), else 0.
         */
        int rank() {
            return selfChanged() ? 2 : totalChanged() ? 1 : 0;
        }

        /** The change of the total share, as a fraction of one. */
        double totalChange(long beforeTotal, long afterTotal) {
            return fraction(after[0], afterTotal) - fraction(before[0], beforeTotal);
        }

        /** The change of the self share, as a fraction of one. */
        double selfChange(long beforeTotal, long afterTotal) {
            return fraction(after[1], afterTotal) - fraction(before[1], beforeTotal);
        }
    }

    static List<Row> rows(SamplingReport before, SamplingReport after) {
        Map<String, Row> rows = new LinkedHashMap<>();
        // By the names both runs share (DiffNames): the hidden classes of one name are one method.
        for (Map.Entry<String, SampledMethods.Totals> method : SampledMethods.of(after.threads, DiffNames::key)
                .entrySet()) {
            Row row = rows.computeIfAbsent(method.getKey(), key -> new Row(method.getValue().name));
            row.after[0] = method.getValue().samples;
            row.after[1] = method.getValue().selfSamples;
        }
        for (Map.Entry<String, SampledMethods.Totals> method : SampledMethods.of(before.threads, DiffNames::key)
                .entrySet()) {
            Row row = rows.computeIfAbsent(method.getKey(), key -> new Row(method.getValue().name));
            row.before[0] = method.getValue().samples;
            row.before[1] = method.getValue().selfSamples;
        }
        long beforeTotal = before.treeSamples();
        long afterTotal = after.treeSamples();
        List<Row> sorted = new ArrayList<>(rows.values());
        testChanges(sorted, beforeTotal, afterTotal, 0);
        testChanges(sorted, beforeTotal, afterTotal, 1);
        // The changes beyond chance first, so that a real change leads whatever noise is larger.
        Comparator<Row> order = Comparator.comparingInt(Row::rank).reversed();
        order = order.thenComparing(Comparator.comparingDouble(
                (Row row) -> Math.abs(row.selfChange(beforeTotal, afterTotal))).reversed());
        order = order.thenComparing(Comparator.comparingDouble(
                (Row row) -> Math.abs(row.totalChange(beforeTotal, afterTotal))).reversed());
        sorted.sort(order);
        return sorted;
    }

    /** Tests each row's total (count 0) or self (count 1) share, all methods as one family. */
    private static void testChanges(List<Row> rows, long beforeTotal, long afterTotal, int count) {
        List<Row> tested = new ArrayList<>();
        for (Row row : rows) {
            if (ChanceTest.tested(row.before[count], beforeTotal, row.after[count], afterTotal)) tested.add(row);
        }
        double[] p = new double[tested.size()];
        for (int i = 0; i < p.length; i++) {
            p[i] = ChanceTest.pValue(tested.get(i).before[count], beforeTotal, tested.get(i).after[count], afterTotal);
        }
        double[] adjusted = FalseDiscovery.adjusted(p);
        for (int i = 0; i < p.length; i++) {
            if (count == 0) tested.get(i).totalChance = adjusted[i];
            else tested.get(i).selfChance = adjusted[i];
        }
    }

    static void writeMethods(JsonWriter json, SamplingReport before, SamplingReport after, NameTable names) {
        List<Row> rows = rows(before, after);
        json.beginObject().member("count", rows.size()).name("rows").beginArray();
        for (Row row : rows.subList(0, Math.min(rows.size(), MAX_ROWS))) {
            json.beginArray().value(names.index(row.name)).value(row.before[0]).value(row.before[1]);
            json.value(row.after[0]).value(row.after[1]);
            json.value(ChanceTest.ppm(row.totalChance)).value(ChanceTest.ppm(row.selfChance)).endArray();
        }
        json.endArray().endObject();
    }

    /**
     * Per thread name: samples before, samples after, threads before,
     * threads after, CPU ns before, CPU ns after; the after-run's first.
     */
    static Map<String, long[]> threads(SamplingReport before, SamplingReport after) {
        Map<String, long[]> threads = new LinkedHashMap<>();
        for (SampledThread thread : after.threads) add(threads, thread, 1);
        for (SampledThread thread : before.threads) add(threads, thread, 0);
        return threads;
    }

    static void writeThreads(JsonWriter json, SamplingReport before, SamplingReport after) {
        json.beginArray();
        for (Map.Entry<String, long[]> thread : threads(before, after).entrySet()) {
            long[] counts = thread.getValue();
            json.beginArray().value(thread.getKey()).value(counts[0]).value(counts[1]);
            json.value(counts[2] > 0).value(counts[3] > 0).value(counts[4]).value(counts[5]).endArray();
        }
        json.endArray();
    }

    private static void add(Map<String, long[]> threads, SampledThread thread, int side) {
        long[] counts = threads.computeIfAbsent(thread.name, name -> new long[6]);
        counts[side] += thread.treeSamples();
        counts[2 + side]++;
        for (CallNode root : thread.roots) counts[4 + side] += root.time;
    }

    static double fraction(long part, long whole) {
        return whole == 0 ? 0 : (double) part / whole;
    }
}
