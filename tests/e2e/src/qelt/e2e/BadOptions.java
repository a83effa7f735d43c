package qelt.e2e;

import java.io.File;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;

/**
 * Odd and wrong option strings on a real JVM, by -XrunQuarnel (found on the
 * library path) and by -agentpath, and settings or company that the agent
 * must say something about. Each either runs as its fields say or stops with
 * a clear message; none crashes, ends by a signal or takes memory out of
 * proportion. A run that goes on says what it says once, on standard error,
 * and leaves standard output to the program. The program is LiveSet, whose
 * live objects are known.
 */
final class BadOptions {
    private BadOptions() {}

    private static final String MAIN = "qelt.examples.LiveSet";
    private static final String ITEM = MAIN + "$Item";
    private static final long ITEMS = 200_000;
    /** Any status the JVM gives for a failed start, short of a signal. */
    private static final int ANY_FAILURE = -1;
    /** LiveSet with traces of 64 frames peaks near 0.7 GiB; a depth of 100000 unchecked took 15 GiB. */
    private static final long MAX_RESIDENT_KB = 2 * 1024 * 1024;
    private static final long SAMPLE_INTERVAL_MS = 100;
    private static final int LONG_OPTIONS = 10_000;

    /** What heap.txt and the allocation sites of the items show in a run. */
    enum Heap { UNTRACKED, WITHOUT_TRACES, WITH_TRACES }

    private static final class Case {
        final String label;
        /** The JVM's options: the agent's among them. */
        final List<String> options;
        final int status;
        /** A line the output must hold, or null. */
        final String line;
        /** Null when the JVM is to stop at start. */
        final Heap heap;

        Case(String label, List<String> options, int status, String line, Heap heap) {
            this.label = label;
            this.options = options;
            this.status = status;
            this.line = line;
            this.heap = heap;
        }

        boolean viaLibraryPath() {
            for (String option : options) if (option.startsWith("-Xrun")) return true;
            return false;
        }

        static Case stops(String label, String option, int status, String line) {
            return new Case(label, Collections.singletonList(option), status, line, null);
        }

        static Case runs(String label, String option, String line, Heap heap) {
            return runs(label, Collections.singletonList(option), line, heap);
        }

        static Case runs(String label, List<String> options, String line, Heap heap) {
            return new Case(label, options, 0, line, heap);
        }
    }

    private static List<Case> cases(Setup setup) {
        String missing = "Argument required after -XrunQuarnel, for example  -XrunQuarnel:1";
        String noJvmpi = "Quarnel: this JVM offers no JVMPI; load the agent with "
                + "-agentpath:<dir>/libQuarnel.so=<options> instead";
        String noOptions = "Quarnel: options required after libQuarnel.so, for example "
                + "-agentpath:<dir>/libQuarnel.so=7,10,1 (mask,depth,sampling)";
        String cut = "Quarnel: allocation traces are at most 64 frames deep; the depth %d is cut to 64";
        String agent = "-agentpath:" + setup.agent;
        String longIgnored = padded("7,10,1,", 'x');
        String longDepth = padded("7,", '9');
        String minAge = "Quarnel: qelt.trace.heapMinAge=%s; 0 is used";
        String debugger = "-agentlib:jdwp=transport=dt_socket,server=y,suspend=n,address=127.0.0.1:0,quiet=y";
        String noSuspend = "Quarnel: this JVM cannot give can_suspend: the CPU sampler walks other threads' stacks "
                + "without suspending them, which loses nothing: each walk is consistent by itself";
        return Arrays.asList(
                Case.stops("-Xrun without options", "-XrunQuarnel", 1, missing),
                Case.stops("-Xrun with an empty option string", "-XrunQuarnel:", 1, missing),
                Case.stops("-Xrun on a JVM without JVMPI", "-XrunQuarnel:1", ANY_FAILURE, noJvmpi),
                Case.stops("-agentpath without options", agent, ANY_FAILURE, noOptions),
                Case.stops("-agentpath with an empty option string", agent + "=", ANY_FAILURE, noOptions),
                Case.runs("no number in any field", agent + "=x,y,z", null, Heap.UNTRACKED),
                Case.runs("a negative depth", agent + "=7,-5,1", null, Heap.WITHOUT_TRACES),
                Case.runs("a huge depth", agent + "=7,100000,1", String.format(cut, 100000), Heap.WITH_TRACES),
                Case.runs("10,000 characters, the fourth field long", agent + "=" + longIgnored, null,
                        Heap.WITH_TRACES),
                Case.runs("10,000 characters, all but two the depth's", agent + "=" + longDepth,
                        String.format(cut, Integer.MAX_VALUE), Heap.WITH_TRACES),
                Case.runs("a minimum age that is no number",
                        Arrays.asList("-Dqelt.trace.heapMinAge=soon", agent + "=2"),
                        String.format(minAge, "soon is not a number of milliseconds"), Heap.WITH_TRACES),
                Case.runs("a negative minimum age", Arrays.asList("-Dqelt.trace.heapMinAge=-5", agent + "=2"),
                        String.format(minAge, "-5 is negative"), Heap.WITH_TRACES),
                // The debugger's agent loads first and takes what the JVM gives one agent only.
                Case.runs("beside a debugger", Arrays.asList(debugger, agent + "=7,10,1"), noSuspend,
                        Heap.WITH_TRACES));
    }

    /** The prefix filled up with the character to 10,000 characters. */
    private static String padded(String prefix, char fill) {
        StringBuilder text = new StringBuilder(prefix);
        while (text.length() < LONG_OPTIONS) text.append(fill);
        return text.toString();
    }

    static void run(Setup setup, Check check) throws Exception {
        JvmRun plain = JvmRun.run(setup, new File(setup.work, "plain"), Collections.emptyList(), MAIN);
        List<Case> cases = cases(setup);
        ExecutorService pool = Executors.newFixedThreadPool(setup.parallel);
        List<Future<List<String>>> outcomes = new ArrayList<>();
        for (int i = 0; i < cases.size(); i++) {
            Case c = cases.get(i);
            File directory = new File(setup.work, "case-" + i);
            outcomes.add(pool.submit(() -> check(setup, c, directory, plain.stdout)));
        }
        pool.shutdown();
        for (Future<List<String>> outcome : outcomes) check.addAll(outcome.get());
        System.out.println("options: " + cases.size() + " cases");
    }

    private static List<String> check(Setup setup, Case c, File directory, String plainOutput) throws Exception {
        List<String> options = new ArrayList<>(c.options);
        options.add("-Dqelt.trace.out=reports");
        JvmRun.Launch launch = new JvmRun.Launch(options, MAIN);
        if (c.viaLibraryPath()) launch.environment.put("LD_LIBRARY_PATH", new File(setup.agent).getParent());
        JvmRun.Started started = JvmRun.start(setup, directory, launch);
        ResidentMemory memory = ResidentMemory.watch(started.process, SAMPLE_INTERVAL_MS);
        Check outcome = new Check();
        String which = c.label + ": ";
        JvmRun run;
        try {
            run = started.finish(JvmRun.TIMEOUT_SECONDS);
        } catch (JvmRun.TimedOut hung) {
            outcome.fail(which + hung.getMessage());
            return outcome.failures();
        } finally {
            memory.stop();
        }
        long peak = ResidentMemory.peak(memory.samples(), 0, Long.MAX_VALUE);
        System.out.println("options: " + c.label + ": exit status " + run.status + ", resident peak " + peak / 1024
                + " MB");
        boolean statusAsMeant = c.status == ANY_FAILURE ? run.status > 0 && run.status < Crashes.FIRST_SIGNAL_STATUS
                                                        : run.status == c.status;
        outcome.that(statusAsMeant && !Crashes.hasCrashLog(directory),
                which + "did not end as meant: " + run.describe());
        if (c.line != null && c.heap == null) {
            List<String> lines = new ArrayList<>(Arrays.asList(run.stdout.split("\n")));
            lines.addAll(Arrays.asList(run.stderr.split("\n")));
            outcome.that(lines.contains(c.line), which + "no line \"" + c.line + "\": " + run.describe());
        } else if (c.line != null) {
            long told = Arrays.stream(run.stderr.split("\n")).filter(c.line::equals).count();
            outcome.that(told == 1, which + "the line \"" + c.line + "\" is on standard error " + told
                    + " times, not once: " + run.describe());
        }
        outcome.that(peak <= MAX_RESIDENT_KB, which + "took " + peak / 1024 + " MB of resident memory");
        if (c.heap != null && outcome.passed()) checkRun(run, c.heap, plainOutput, which, outcome);
        return outcome.failures();
    }

    private static void checkRun(JvmRun run, Heap expected, String plainOutput, String which, Check outcome)
            throws Exception {
        outcome.equal(plainOutput, Diagnostics.withoutMonitorLines(run.stdout), which + "program output");
        Check reports = new Check();
        CpuReport cpu = CpuReport.parse(Scenarios.text(run, "cpu.txt", reports));
        reports.addAll(cpu.problems);
        String heapText = Scenarios.text(run, "heap.txt", reports);
        HeapReport heap = HeapReport.parse(heapText);
        reports.addAll(heap.problems);
        if (expected == Heap.UNTRACKED) {
            reports.equal("", heapText, "heap.txt without heap tracking");
        } else {
            reports.equal(ITEMS, heap.count(ITEM), "live items in heap.txt");
            SiteReport sites = Scenarios.sites(run, ITEM, reports);
            long traced = expected == Heap.WITH_TRACES ? ITEMS : 0;
            if (sites != null) reports.equal(traced, sites.root.total, "items in the allocation sites");
            if (sites != null && expected == Heap.WITH_TRACES)
                reports.equal(ITEMS, sites.ownCount(MAIN + ".makeItems(", MAIN + ".main(", MAIN + ".build("),
                        "items allocated by makeItems, called by build, called by main");
        }
        for (String failure : reports.failures()) outcome.fail(which + failure);
    }
}
