package qelt.trace.report;

import java.util.ArrayList;
import java.util.Collections;
import java.util.Comparator;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The hot-methods table and the thread summaries. A method row is [name,
 * samples, self samples, CPU ns, self CPU ns, hottest lines, billed frames,
 * billed CPU ns]: the first four count each sample once, from the call
 * trees; the lines are the innermost frame's, as [line, samples] pairs, most
 * sampled first; the last two are the agent's bill, per frame, so a
 * recursive method is billed once for every level it stood at.
 */
final class MethodData {
    private MethodData() {}

    static final int HOTTEST_LINES = 3;
    static final int TOP_METHODS_PER_THREAD = 3;
    /** Rows beyond this many (the least sampled) are not carried; the page sorts what it has. */
    static final int MAX_ROWS = 5000;

    static void writeMethods(JsonWriter json, SamplingReport report, NameTable names) {
        List<Row> rows = rows(report);
        json.beginObject().member("count", rows.size()).name("rows").beginArray();
        for (Row row : rows.subList(0, Math.min(rows.size(), MAX_ROWS))) {
            SampledMethods.Totals sampled = row.sampled;
            json.beginArray().value(names.index(sampled.name)).value(sampled.samples).value(sampled.selfSamples);
            json.value(sampled.time).value(sampled.selfTime);
            writeLines(json, row.billed != null ? row.billed.lines : Collections.<LineCount>emptyList());
            json.value(row.billed != null ? row.billed.samples : 0).value(row.billed != null ? row.billed.time : 0);
            json.endArray();
        }
        json.endArray().endObject();
    }

    /** A method's once-per-sample totals with its bill, when the agent billed it. */
    static final class Row {
        final SampledMethods.Totals sampled;
        final MethodTotals billed;

        Row(SampledMethods.Totals sampled, MethodTotals billed) {
            this.sampled = sampled;
            this.billed = billed;
        }
    }

    /** Every method of the trees and of the bills, most self samples first, then most samples. */
    static List<Row> rows(SamplingReport report) {
        Map<String, SampledMethods.Totals> sampled = SampledMethods.of(report.threads);
        Map<String, MethodTotals> billed = new HashMap<>();
        for (MethodTotals method : report.allMethods) {
            billed.put(method.name, method);
            sampled.computeIfAbsent(method.name, SampledMethods.Totals::new);
        }
        List<Row> rows = new ArrayList<>(sampled.size());
        for (SampledMethods.Totals method : sampled.values()) rows.add(new Row(method, billed.get(method.name)));
        rows.sort((a, b) -> a.sampled.selfSamples != b.sampled.selfSamples
                ? Long.compare(b.sampled.selfSamples, a.sampled.selfSamples)
                : Long.compare(b.sampled.samples, a.sampled.samples));
        return rows;
    }

    static void writeThreads(JsonWriter json, SamplingReport report, NameTable names) {
        json.beginArray();
        for (SampledThread thread : report.threads) {
            json.beginObject().member("name", thread.name);
            json.member("samples", thread.countedSamples()).member("treeSamples", thread.treeSamples());
            json.member("earlierTrees", thread.earlierTrees);
            json.member("lastSampleTime", thread.lastSampleTime);
            // The thread's own CPU time, or null where its times are the sampler's.
            json.name("cpuNanos");
            if (thread.ownClock()) json.value(thread.cpuNanos);
            else json.value((String) null);
            json.name("top").beginArray();
            List<MethodTotals> top = bySelfSamples(thread.methods);
            for (MethodTotals method : top.subList(0, Math.min(top.size(), TOP_METHODS_PER_THREAD))) {
                if (method.selfSamples == 0) break;
                json.beginArray().value(names.index(method.name)).value(method.selfSamples).endArray();
            }
            json.endArray().endObject();
        }
        json.endArray();
    }

    private static void writeLines(JsonWriter json, List<LineCount> lines) {
        List<LineCount> hottest = new ArrayList<>(lines);
        Collections.sort(hottest, new Comparator<LineCount>() {
            @Override
            public int compare(LineCount a, LineCount b) {
                return a.samples != b.samples ? Long.compare(b.samples, a.samples) : Integer.compare(a.line, b.line);
            }
        });
        json.beginArray();
        for (LineCount line : hottest.subList(0, Math.min(hottest.size(), HOTTEST_LINES))) {
            json.beginArray().value(line.line).value(line.samples).endArray();
        }
        json.endArray();
    }

    /** Most self samples first, then most samples. */
    static List<MethodTotals> bySelfSamples(List<MethodTotals> methods) {
        List<MethodTotals> sorted = new ArrayList<>(methods);
        Collections.sort(sorted, new Comparator<MethodTotals>() {
            @Override
            public int compare(MethodTotals a, MethodTotals b) {
                if (a.selfSamples != b.selfSamples) return Long.compare(b.selfSamples, a.selfSamples);
                return Long.compare(b.samples, a.samples);
            }
        });
        return sorted;
    }
}
