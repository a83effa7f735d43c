package qelt.trace.report;

import java.util.ArrayList;
import java.util.Collections;
import java.util.Comparator;
import java.util.List;

/**
 * The hot-methods table and the thread summaries. A method row is [name,
 * samples, self samples, time, self time, hottest lines], the lines as
 * [line, samples] pairs, most sampled first.
 */
final class MethodData {
    private MethodData() {}

    static final int HOTTEST_LINES = 3;
    static final int TOP_METHODS_PER_THREAD = 3;
    /** Rows beyond this many (the least sampled) are not carried; the page sorts what it has. */
    static final int MAX_ROWS = 5000;

    static void writeMethods(JsonWriter json, SamplingReport report, NameTable names) {
        List<MethodTotals> rows = bySelfSamples(report.allMethods);
        json.beginObject().member("count", rows.size()).name("rows").beginArray();
        for (MethodTotals method : rows.subList(0, Math.min(rows.size(), MAX_ROWS))) {
            json.beginArray().value(names.index(method.name)).value(method.samples).value(method.selfSamples);
            json.value(method.time).value(method.selfTime);
            writeLines(json, method.lines);
            json.endArray();
        }
        json.endArray().endObject();
    }

    static void writeThreads(JsonWriter json, SamplingReport report, NameTable names) {
        json.beginArray();
        for (ThreadProfile thread : report.threads) {
            json.beginObject().member("name", thread.name);
            json.member("samples", thread.countedSamples()).member("treeSamples", thread.treeSamples());
            json.member("lastSampleTime", thread.lastSampleTime).name("top").beginArray();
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
