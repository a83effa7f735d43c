package qelt.trace.report;

import java.time.Instant;
import java.time.ZoneId;
import java.time.format.DateTimeFormatter;

/**
 * What a view with no data says instead, worded from the agent options
 * when the run recorded them: a reader should learn how to get the data,
 * not only that it is missing.
 */
final class ViewNotes {
    private ViewNotes() {}

    static final String SAMPLING_OFF = "Sampling was off: start with the third option 1 to sample CPU "
            + "(for example -agentpath:libQuarnel.so=3,10,1).";
    static final String HEAP_OFF = "Heap tracking was off: add 2 to the first option to track live objects "
            + "(for example -agentpath:libQuarnel.so=3,10,1).";
    /** The agent's histogram stops at its first type under 1,024 bytes. */
    static final String SMALL_TYPES_LEFT_OUT = "Types holding less than 1,024 bytes in all are not listed.";
    static final String TRACES_OFF = "Allocation traces were off: the second option, the trace depth, was 0 or "
            + "less; give it a depth such as 10.";

    /** Why there is no CPU sample, or null when there are samples. */
    static String cpu(SavedReports reports) {
        if (reports.sampling.countedSamples() > 0 || reports.sampling.treeSamples() > 0) return null;
        AgentOptions options = reports.run.agentOptions();
        if (options != null && !options.sampling) return SAMPLING_OFF;
        if (!reports.hasCpuFile) return "This folder holds no sampling report (" + SavedReports.CPU_FILE + ").";
        if (options == null) {
            return "No CPU sample was counted. Sampling is on only when the agent's third option is 1 "
                    + "(for example -agentpath:libQuarnel.so=3,10,1).";
        }
        return "Sampling was on, but no sample was counted: the program ended before the first sample, "
                + "or its threads were asleep or filtered out.";
    }

    /** Why the histogram is empty, or null when it is not. */
    static String heap(SavedReports reports) {
        if (!reports.heap.isEmpty()) return null;
        AgentOptions options = reports.run.agentOptions();
        if (options != null && !options.tracksHeap()) return HEAP_OFF;
        if (!reports.hasHeapFile) return "This folder holds no heap histogram (" + SavedReports.HEAP_FILE + ").";
        long minAge = reports.run.number(RunInfo.HEAP_MIN_AGE);
        String age = minAge > 0 ? " at least " + minAge + " ms old" : "";
        return "No type held 1,024 bytes or more in live objects" + age + " when the reports were written.";
    }

    /**
     * Since when the heap table counts objects, in local time, or null when
     * it covers the whole run: a profile started by attach, or started again,
     * has not seen the objects allocated before.
     */
    static String heapCoverage(RunInfo run) {
        long since = run.number(RunInfo.HEAP_SINCE);
        if (since < 0) return null;
        // Made here, not once for all: the time-zone classes are loaded only for a run that needs them.
        DateTimeFormatter local = DateTimeFormatter.ofPattern("yyyy-MM-dd HH:mm:ss").withZone(ZoneId.systemDefault());
        return "live objects allocated since " + local.format(Instant.ofEpochMilli(since));
    }

    /** What was folded of trees too deep to read whole, as a sentence, or null when nothing was. */
    static String depthCut(SavedReports reports) {
        String line = reports.depthCut();
        return line == null ? null : Character.toUpperCase(line.charAt(0)) + line.substring(1) + ".";
    }

    /** Why no allocation site is shown, or null when some are. */
    static String sites(SavedReports reports) {
        for (SiteNode root : reports.sites.values()) {
            if (!root.children.isEmpty()) return null;
        }
        AgentOptions options = reports.run.agentOptions();
        if (options != null && !options.tracksHeap()) return HEAP_OFF;
        if (options != null && options.traceDepth <= 0) return TRACES_OFF;
        if (reports.sites.isEmpty()) return "This folder holds no allocation-site tree (" + SiteFiles.FOLDER + "/).";
        return "No allocation stack was recorded for the types in " + SiteFiles.FOLDER + "/.";
    }

    /** The filters' meaning, one per line, or a note when there are none. */
    static String filterMeaning(String filter) {
        if (filter.startsWith("__P__")) return "only methods whose names begin with \"" + filter.substring(5) + "\"";
        if (filter.startsWith("__M__")) return "no methods whose names begin with \"" + filter.substring(5) + "\"";
        return "not a filter (it begins with neither __P__ nor __M__): no effect";
    }
}
