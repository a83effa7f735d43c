package qelt.trace.report;

import java.util.List;

/**
 * Everything the diff page shows, as one JSON text: the summary of both
 * runs and the notes on how they differ in kind, the flame graph of the
 * after-run with the before-run's counts (DiffFlameData), the methods and
 * threads side by side (DiffMethods), the heap's types and sites side by
 * side (DiffHeap), and the exports. Names are indexes into one NameTable.
 */
final class DiffData {
    private DiffData() {}

    static String of(DiffSide before, DiffSide after, List<String> exports) {
        StringBuilder text = new StringBuilder(1 << 16);
        JsonWriter json = new JsonWriter(text);
        NameTable names = new NameTable();
        json.beginObject();
        json.name("summary").beginObject();
        json.name("before");
        writeSummary(json, before);
        json.name("after");
        writeSummary(json, after);
        json.endObject();
        json.member("confidencePercent", ChanceTest.CONFIDENCE_PERCENT);
        json.name("notes").beginArray();
        for (String note : DiffNotes.of(before, after)) json.value(note);
        json.endArray();
        json.name("flame");
        DiffFlameData.write(json, before, after, names);
        json.name("methods");
        DiffMethods.writeMethods(json, before.cpu, after.cpu, names);
        json.name("threads");
        DiffMethods.writeThreads(json, before.cpu, after.cpu);
        json.name("heap");
        DiffHeap.write(json, DiffHeap.types(before.reports.heap, before.reports.heapErrors, after.reports.heap,
                after.reports.heapErrors), DiffHeap.MAX_TYPES, names);
        json.name("sites");
        DiffHeap.write(json, DiffHeap.sites(before.reports.sites, after.reports.sites), DiffHeap.MAX_SITES, names);
        json.name("exports").beginArray();
        for (String export : exports) json.value(export);
        json.endArray();
        json.name("names");
        names.write(json);
        json.endObject();
        return text.toString();
    }

    private static void writeSummary(JsonWriter json, DiffSide side) {
        SavedReports reports = side.reports;
        RunInfo run = reports.run;
        json.beginObject();
        json.member("folder", reports.folder.getAbsolutePath());
        json.member("program", run.text(RunInfo.PROGRAM)).member("arguments", run.text(RunInfo.ARGUMENTS));
        json.member("agentOptions", run.text(RunInfo.AGENT_OPTIONS));
        json.member("javaVersion", run.text(RunInfo.JAVA_VERSION));
        json.member("startMillis", side.startMillis()).member("endMillis", side.endMillis());
        json.member("cpuSpan", side.cpuSpan).name("window").value(side.window);
        json.member("treeSamples", side.samples()).member("threads", side.cpu.threads.size());
        FlameData.writeClock(json, side.cpu.clocks());
        HeapType live = HeapType.total(reports.heap);
        json.name("tracksHeap").value(DiffNotes.tracksHeap(side));
        json.member("liveObjects", live.objects).member("liveBytes", live.bytes);
        json.member("heapTypes", reports.heap.size());
        long sampling = HeapSampling.interval(run);
        json.member("heapSampling", sampling > 0 ? HeapSampling.size(sampling) : null);
        json.member("heapNote", run.text(RunInfo.HEAP_NOTE));
        json.member("heapCoverage", ViewNotes.heapCoverage(run));
        json.endObject();
    }
}
