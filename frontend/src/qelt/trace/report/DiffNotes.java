package qelt.trace.report;

import java.util.ArrayList;
import java.util.List;
import java.util.Objects;

/**
 * What the diff page warns of before any number: the ways two runs differ
 * in kind, where a difference in the numbers would say more of how the runs
 * were made than of what the program did.
 */
final class DiffNotes {
    private DiffNotes() {}

    static List<String> of(DiffSide before, DiffSide after) {
        List<String> notes = new ArrayList<>();
        RunInfo b = before.reports.run;
        RunInfo a = after.reports.run;
        differs(notes, b, a, RunInfo.PROGRAM, "The runs are of different programs");
        differs(notes, b, a, RunInfo.AGENT_OPTIONS, "The agent options differ");
        differs(notes, b, a, RunInfo.FILTERS, "The method filters differ, so different methods could be sampled");
        differs(notes, b, a, RunInfo.JAVA_VERSION, "The runs are on different Java versions");
        cpu(notes, before, after);
        heap(notes, before, after);
        return notes;
    }

    private static void differs(List<String> notes, RunInfo before, RunInfo after, String key, String what) {
        String b = before.text(key);
        String a = after.text(key);
        if (b == null || a == null || b.equals(a)) return;
        notes.add(what + " (before: " + b + "; after: " + a + ").");
    }

    private static void cpu(List<String> notes, DiffSide before, DiffSide after) {
        if (before.window != after.window) {
            DiffSide window = before.window ? before : after;
            notes.add("The " + side(window == before) + "-run compares a snapshot's window, the "
                    + side(window != before) + "-run all its samples: compare the shares, not the counts.");
        }
        for (DiffSide run : new DiffSide[] {before, after}) {
            if (run.samples() == 0) {
                notes.add("The " + side(run == before) + "-run has no CPU sample: every method shows as "
                        + (run == before ? "new" : "gone") + ".");
            }
        }
    }

    private static void heap(List<String> notes, DiffSide before, DiffSide after) {
        boolean b = tracksHeap(before);
        boolean a = tracksHeap(after);
        if (b != a) {
            notes.add("Only the " + side(b) + "-run tracked the heap: its types and sites show as "
                    + (b ? "gone" : "new") + ", which says nothing of the program.");
        }
        long bSampling = HeapSampling.interval(before.reports.run);
        long aSampling = HeapSampling.interval(after.reports.run);
        if (bSampling != aSampling) {
            notes.add("The heap was " + sampling(bSampling) + " in the before-run and " + sampling(aSampling)
                    + " in the after-run: estimates and exact counts differ by chance alone.");
        }
        String bNote = before.reports.run.text(RunInfo.HEAP_NOTE);
        String aNote = after.reports.run.text(RunInfo.HEAP_NOTE);
        if (!Objects.equals(bNote, aNote)) {
            for (DiffSide run : new DiffSide[] {before, after}) {
                String note = run.reports.run.text(RunInfo.HEAP_NOTE);
                if (note != null) notes.add("The " + side(run == before) + "-run's heap: " + note + ".");
            }
        }
        String bSince = ViewNotes.heapCoverage(before.reports.run);
        String aSince = ViewNotes.heapCoverage(after.reports.run);
        if ((bSince == null) != (aSince == null)) {
            DiffSide partial = bSince != null ? before : after;
            notes.add("The " + side(partial == before) + "-run counts only " + (bSince != null ? bSince : aSince)
                    + " (profiling started after the JVM), the other its whole heap.");
        }
    }

    /** Heap tracking as the options say; without them, whether there is a histogram. */
    static boolean tracksHeap(DiffSide run) {
        AgentOptions options = run.reports.run.agentOptions();
        return options != null ? options.tracksHeap() : !run.reports.heap.isEmpty();
    }

    private static String sampling(long interval) {
        return interval == 0 ? "tracked exactly" : "sampled about once every " + HeapSampling.size(interval);
    }

    private static String side(boolean before) {
        return before ? "before" : "after";
    }
}
