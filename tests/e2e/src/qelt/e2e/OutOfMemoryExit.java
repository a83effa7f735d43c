package qelt.e2e;

import java.io.File;
import java.util.ArrayList;
import java.util.List;

/**
 * A program that dies of OutOfMemoryError with its heap still full, under
 * -Xmx64m, at 2,10,0 and at 7,10,1: the JVM ends as an uncaught error ends
 * it (status 1), with no crash log, and the text reports are written, the
 * histogram listing the type that filled the heap as many times as the
 * program made it. What could not be written, the page or an export, is
 * told in a line on standard error.
 */
final class OutOfMemoryExit {
    private OutOfMemoryExit() {}

    private static final String MAIN = "qelt.examples.FillHeap";
    private static final String BLOCK = MAIN + "$Block";
    /** How often the program prints its count (FillHeap.STEP). */
    private static final long STEP = 50_000;
    private static final int UNCAUGHT_ERROR_STATUS = 1;
    private static final String[] RENDERED = {"report.html", "cpu.collapsed", "cpu.pb.gz", "heap.pb.gz"};

    static void run(Setup setup, Check check) throws Exception {
        for (String options : new String[] {"2,10,0", "7,10,1"}) once(setup, check, options);
    }

    private static void once(Setup setup, Check check, String options) throws Exception {
        JvmRun run = JvmRun.run(setup, new File(setup.work, options.replace(',', '-')),
                JvmRun.agent(setup, options, "-Xmx64m"), MAIN);
        String which = options + ": ";
        List<String> problems = new ArrayList<>();
        if (run.status != UNCAUGHT_ERROR_STATUS) problems.add("exit status " + run.status);
        if (Crashes.hasCrashLog(run.directory)) problems.add("a crash log was written");
        for (String report : new String[] {"cpu.txt", "heap.txt", "meta.properties", "sites/" + BLOCK + ".txt"}) {
            if (!run.report(report).isFile()) problems.add("no " + report + told(run, report));
        }
        List<String> unrendered = new ArrayList<>();
        for (String rendered : RENDERED) if (!run.report(rendered).isFile()) unrendered.add(rendered);
        if (!unrendered.isEmpty() && !run.stderr.contains("Quarnel: could not write report.html"))
            problems.add("no " + String.join(", ", unrendered) + ", and no line says so");
        if (problems.isEmpty()) checkBlocks(run, which, check);
        for (String problem : problems) check.fail(which + problem);
        if (!problems.isEmpty()) check.fail(which + run.describe());
    }

    /** heap.txt lists the blocks first, as many as the program made, and their sites say who made them. */
    private static void checkBlocks(JvmRun run, String which, Check check) throws Exception {
        HeapReport heap = HeapReport.parse(Scenarios.text(run, "heap.txt", check));
        for (String problem : heap.problems) check.fail(which + problem);
        String first = heap.types.isEmpty() ? "nothing" : heap.types.keySet().iterator().next();
        check.equal(BLOCK, first, which + "the first type of heap.txt");
        long printed = lastCount(run.stdout), live = heap.count(BLOCK);
        check.that(printed >= 10 * STEP, which + "the program printed " + printed + " as its last count");
        check.that(live >= printed && live <= printed + STEP,
                which + live + " live blocks in heap.txt, the program last printed " + printed);
        SiteReport sites = Scenarios.sites(run, BLOCK, check);
        if (sites != null) check.equal(live, sites.ownCount(MAIN + ".main("), which + "blocks made by main");
    }

    /** The last count the program printed, 0 for none. */
    private static long lastCount(String stdout) {
        long count = 0;
        for (String line : stdout.split("\n")) {
            if (line.matches("\\d+")) count = Long.parseLong(line);
        }
        return count;
    }

    private static String told(JvmRun run, String report) {
        String folder = report.startsWith("sites/") ? "sites/" : report;
        boolean told = run.stderr.contains("Quarnel: could not write " + folder);
        return told ? " (a line says why)" : ", and no line says so";
    }
}
