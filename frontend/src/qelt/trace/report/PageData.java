package qelt.trace.report;

import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.List;

/**
 * Everything the page shows, as one JSON text: the summary, the flame
 * graph's views, the hot methods, the threads, the heap, the allocation
 * sites, the filters and, for each view without data, what to say instead.
 * The page's script builds the views from it; names reach the page only
 * through this text, so they are never read as markup.
 */
final class PageData {
    private PageData() {}

    /** The page of a folder, with the timeline and leak suspects of the folder's own snapshots when it has some. */
    static String of(SavedReports reports, List<String> exports) throws IOException {
        return of(reports, exports, SnapshotSeries.of(reports.folder));
    }

    static String of(SavedReports reports, List<String> exports, List<File> series) throws IOException {
        StringBuilder text = new StringBuilder(1 << 16);
        JsonWriter json = new JsonWriter(text);
        NameTable names = new NameTable();
        json.beginObject();
        json.name("summary");
        writeSummary(json, reports);
        json.name("flame");
        FlameData.write(json, reports.sampling, names);
        json.name("methods");
        MethodData.writeMethods(json, reports.sampling, names);
        json.name("threads");
        MethodData.writeThreads(json, reports.sampling, names);
        json.name("heap");
        HeapData.writeHistogram(json, reports.heap, reports.heapErrors, reports.sites);
        json.name("sites");
        HeapData.writeSites(json, reports.sites, names);
        json.name("leaks");
        LeakData.write(json, reports, series, names);
        json.name("filters");
        writeFilters(json, reports.run.text(RunInfo.FILTERS));
        json.name("notes").beginObject();
        json.member("cpu", ViewNotes.cpu(reports)).member("heap", ViewNotes.heap(reports));
        json.member("sites", ViewNotes.sites(reports)).member("depthCut", ViewNotes.depthCut(reports));
        json.member("heapListed", ViewNotes.SMALL_TYPES_LEFT_OUT);
        json.member("heapErrors", SampleError.PAGE_NOTE).endObject();
        json.name("exports").beginArray();
        for (String export : exports) json.value(export);
        json.endArray();
        json.name("timeline");
        TimelineData.write(json, series, names);
        json.name("names");
        names.write(json);
        json.endObject();
        return text.toString();
    }

    private static void writeSummary(JsonWriter json, SavedReports reports) {
        RunInfo run = reports.run;
        json.beginObject();
        json.member("folder", reports.folder.getAbsolutePath());
        json.member("program", run.text(RunInfo.PROGRAM)).member("arguments", run.text(RunInfo.ARGUMENTS));
        json.member("agentOptions", run.text(RunInfo.AGENT_OPTIONS));
        json.member("javaVersion", run.text(RunInfo.JAVA_VERSION));
        json.member("startMillis", run.number(RunInfo.START_MILLIS));
        json.member("endMillis", run.number(RunInfo.END_MILLIS));
        json.member("countedSamples", reports.sampling.countedSamples());
        json.member("treeSamples", reports.sampling.treeSamples());
        json.member("threads", reports.sampling.threads.size());
        FlameData.writeClock(json, reports.sampling.clocks());
        json.name("threadTimes").value(reports.threadTimes != null);
        long classes = run.number(RunInfo.CLASSES_LOADED);
        json.member("classes", classes >= 0 ? classes : reports.classesListed);
        HeapType live = HeapType.total(reports.heap);
        json.member("liveObjects", live.objects).member("liveBytes", live.bytes);
        SampleError.write(json.name("liveError"), liveError(reports), live.objects, live.bytes);
        json.member("heapTypes", reports.heap.size());
        json.member("heapMinAge", run.number(RunInfo.HEAP_MIN_AGE));
        json.member("heapNote", run.text(RunInfo.HEAP_NOTE));
        json.name("heapCollected").value("true".equals(run.text(RunInfo.HEAP_COLLECTED)));
        json.member("heapCoverage", ViewNotes.heapCoverage(run));
        json.member("heapSampling", HeapSampling.interval(run));
        json.member("heapSamplingSize", HeapSampling.size(HeapSampling.interval(run)));
        json.member("heapEstimate", HeapSampling.note(run));
        json.endObject();
    }

    /** The error of the histogram's totals: its types' errors summed; null without errors. */
    private static SampleError liveError(SavedReports reports) {
        if (reports.heapErrors.isEmpty()) return null;
        List<SampleError> errors = new ArrayList<>();
        for (HeapType type : reports.heap) {
            SampleError error = reports.heapErrors.get(type.name);
            if (error == null) return null; // a total with a type of unknown error has no error to give
            errors.add(error);
        }
        return SampleError.total(errors);
    }

    /** The filters as given to the agent, each with its meaning; null when the run did not record them. */
    private static void writeFilters(JsonWriter json, String filters) {
        if (filters == null) {
            json.value((String) null);
            return;
        }
        json.beginArray();
        for (String filter : filters.split(",")) {
            if (filter.isEmpty()) continue;
            json.beginArray().value(filter).value(ViewNotes.filterMeaning(filter)).endArray();
        }
        json.endArray();
    }
}
