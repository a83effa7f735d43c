package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.io.StringReader;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Properties;
import java.util.Set;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/** The scenarios, one method each; every check that fails is recorded, none stops the others. */
final class Scenarios {
    private Scenarios() {}

    private static final String SHARES = "qelt.examples.Shares";
    private static final String SAMPLER = "QELT CPU sampler";
    private static final long MAX_START_UP_SAMPLES = 2;

    private static final Pattern WALKS = Pattern.compile("(\\d+) walks from signals, (\\d+) by handshake");

    /**
     * 0,10,1: three methods take 60/30/10 of the work; idle threads and the sampler are not charged.
     * And a thread whose call tree starts over keeps every sample (EarlierTrees).
     * Other threads' stacks come from signals where the JVM allows it (HotSpot does), else by handshake.
     */
    static void sampling(Setup setup, Check check) throws Exception {
        JvmRun run = sharesRun(setup, check, Collections.emptyMap());
        if (run != null && setup.strict) check.that(walks(run, 1) > 0, "no walk came from a signal");
        EarlierTrees.check(setup, check);
    }

    /** 0,10,1 with signal walks off: the same results, every stack taken by handshake. */
    static void samplingByHandshake(Setup setup, Check check) throws Exception {
        JvmRun run = sharesRun(setup, check, Collections.singletonMap("QUARNEL_ASYNC_TRACES", "0"));
        if (run == null) return;
        check.equal(0L, walks(run, 1), "walks from signals");
        check.that(walks(run, 2) > 0, "no walk by handshake");
    }

    private static long walks(JvmRun run, int group) {
        Matcher matcher = WALKS.matcher(run.stderr);
        return matcher.find() ? Long.parseLong(matcher.group(group)) : -1;
    }

    private static JvmRun sharesRun(Setup setup, Check check, Map<String, String> environment) throws Exception {
        Map<String, String> withStats = new HashMap<>(environment);
        withStats.put("QUARNEL_HOST_STATS", "1");
        JvmRun run = JvmRun.run(setup, new File(setup.work, "run"), withStats, JvmRun.agent(setup, "0,10,1"),
                SHARES, "3000");
        if (!ranCleanly(run, 0, check)) return null;
        check.equal("shares done\n", run.stdout, "program output");
        CpuReport cpu = CpuReport.parse(text(run, "cpu.txt", check));
        check.addAll(cpu.problems);
        long sixty = cpu.allMethodsCount(SHARES + ".sixty("), thirty = cpu.allMethodsCount(SHARES + ".thirty(");
        long ten = cpu.allMethodsCount(SHARES + ".ten(");
        long all = sixty + thirty + ten;
        check.that(all >= 300, "too few samples of the work methods: " + all);
        if (all > 0) {
            checkShare(check, "sixty", sixty, all, 60);
            checkShare(check, "thirty", thirty, all, 30);
            checkShare(check, "ten", ten, all, 10);
        }
        // An idle thread is runnable for some microseconds after it starts,
        // before it first blocks, and the sampler may read its state then and
        // take its trace just after: a sample or two of its start-up can count.
        // Taking a sleeping or waiting thread for runnable would count
        // thousands.
        for (String idle : new String[] {"idle-sleeper", "idle-waiter"}) {
            CpuReport.ThreadBlock thread = cpu.thread(idle);
            check.that(thread != null, "no Thread line for " + idle);
            if (thread != null)
                check.that(thread.countedSamples() <= MAX_START_UP_SAMPLES,
                        idle + " has " + thread.countedSamples() + " counted samples");
        }
        check.that(cpu.thread(SAMPLER) == null, "the sampler thread is in the report");
        return run;
    }

    private static void checkShare(Check check, String method, long count, long all, int expectedPercent) {
        double percent = 100.0 * count / all;
        check.that(Math.abs(percent - expectedPercent) <= 5.0,
                String.format("%s has %.1f%% of the work samples, not %d%% +- 5", method, percent, expectedPercent));
    }

    /**
     * 2,10,0: exactly the objects kept alive are in heap.txt, and their sites name who made them; a type
     * named with letters outside ASCII keeps them from heap.txt to the page.
     */
    static void heap(Setup setup, Check check) throws Exception {
        String liveSet = "qelt.examples.LiveSet";
        JvmRun run = JvmRun.run(setup, new File(setup.work, "run"), JvmRun.agent(setup, "2,10,0"), liveSet);
        if (!ranCleanly(run, 0, check)) return;
        HeapReport heap = HeapReport.parse(text(run, "heap.txt", check));
        check.addAll(heap.problems);
        String item = liveSet + "$Item";
        check.equal(200_000L, heap.count(item), "live " + item + " in heap.txt");
        SiteReport items = sites(run, item, check);
        if (items != null) {
            check.equal(200_000L, items.root.total, "objects in the sites of " + item);
            check.equal(200_000L, items.ownCount(liveSet + ".makeItems(", liveSet + ".main(", liveSet + ".build("),
                    "objects allocated by makeItems, called by build, called by main");
        }
        SiteReport arrays = sites(run, "long[]", check);
        if (arrays != null) {
            check.equal(1_000L, arrays.ownCount(liveSet + ".makeArrays(", liveSet + ".main(", liveSet + ".build("),
                    "long[] allocated by makeArrays");
            check.equal(arrays.root.total, heap.count("long[]"), "long[] in heap.txt and in its sites");
        }
        // Other JDKs keep a long[] or two of their own alive.
        if (setup.strict) check.equal(1_000L, heap.count("long[]"), "live long[] in heap.txt");
        NonAsciiNames.check(setup, check);
    }

    /** A report's text; a missing report is a failed check and reads as empty. */
    static String text(JvmRun run, String report, Check check) throws IOException {
        File file = run.report(report);
        if (file.isFile()) return JvmRun.read(file);
        check.fail("no " + report + " was written");
        return "";
    }

    static SiteReport sites(JvmRun run, String type, Check check) throws IOException {
        File file = run.report("sites/" + type + ".txt");
        if (!file.isFile()) {
            check.fail("no allocation-site file for " + type);
            return null;
        }
        SiteReport report = SiteReport.parse(JvmRun.read(file));
        check.addAll(report.problems);
        return report.root == null ? null : report;
    }

    /**
     * 1,10,0: every class loaded after start-up passes through instrumentClass; the program runs unchanged.
     * The JVM's class-load log says which classes were loaded: every one from the program's main class
     * on, up to the front end's shut-down writer, must be in the list the front end kept, but for the
     * hidden classes (lambdas), which the JVM hands to no class hook.
     */
    static void hook(Setup setup, Check check) throws Exception {
        String main = "qelt.examples.ClassLoads";
        JvmRun plain = JvmRun.run(setup, new File(setup.work, "plain"), Collections.emptyList(), main);
        JvmRun run = JvmRun.run(setup, new File(setup.work, "run"),
                JvmRun.agent(setup, "1,10,0", "-Dqelt.trace.listClasses=true", "-Xlog:class+load=info:file=load.log"),
                main);
        if (!ranCleanly(run, plain.status, check)) return;
        check.equal(plain.stdout, run.stdout, "program output");
        Set<String> seen = new HashSet<>(Arrays.asList(text(run, "classes.txt", check).split("\n")));
        List<String> loaded = ClassLoadLog.loadedBetween(new File(run.directory, "load.log"), main,
                "qelt.trace.ReportWriter");
        check.that(loaded.size() > 20, "the class-load log lists " + loaded.size() + " classes after " + main);
        for (String name : loaded) {
            if (!ClassLoadLog.isHidden(name)) check.that(seen.contains(name), "instrumentClass did not see " + name);
        }
        for (int i = 0; i < 20; i++) {
            String part = String.format("%s$Part%02d", main, i);
            check.that(seen.contains(part), "instrumentClass did not see " + part);
        }
    }

    /** 4,10,0: each wait and its end print their line and the dump of the waited-on object. */
    static void monitor(Setup setup, Check check) throws Exception {
        String main = "qelt.examples.Waits";
        JvmRun plain = JvmRun.run(setup, new File(setup.work, "plain"), Collections.emptyList(), main);
        JvmRun run = JvmRun.run(setup, new File(setup.work, "run"), JvmRun.agent(setup, "4,10,0"), main);
        if (!ranCleanly(run, plain.status, check)) return;
        check.equal(plain.stdout, Diagnostics.withoutMonitorLines(run.stdout), "program output");
        List<String> lines = Arrays.asList(run.stdout.split("\n"));
        String mailbox = main + "$Mailbox";
        check.that(Diagnostics.waitBlocks(lines, "wait thread: consumer", mailbox) >= 1,
                "no \"wait thread: consumer\" line followed by the dump of a " + mailbox);
        check.that(Diagnostics.waitBlocks(lines, "waited thread: consumer", mailbox) >= 1,
                "no \"waited thread: consumer\" line followed by the dump of a " + mailbox);
        // The Finalizer runs from before VMInit; its first event makes it known. JDK 17 has it wait on
        // the monitor of a ReferenceQueue$Lock (later JDKs park instead).
        String queueLock = "java.lang.ref.ReferenceQueue$Lock";
        if (setup.strict)
            check.that(Diagnostics.waitBlocks(lines, "waited thread: Finalizer", queueLock) >= 1,
                    "no \"waited thread: Finalizer\" line followed by the dump of a " + queueLock);
    }

    /** 7,10,1 on the demo: output and exit status unchanged, every report written. */
    static void everything(Setup setup, Check check) throws Exception {
        String main = "qelt.examples.Demo";
        JvmRun plain = JvmRun.run(setup, new File(setup.work, "plain"), Collections.emptyList(), main);
        JvmRun run = JvmRun.run(setup, new File(setup.work, "run"), JvmRun.agent(setup, "7,10,1"), main);
        if (!ranCleanly(run, plain.status, check)) return;
        check.equal(plain.stdout, Diagnostics.withoutMonitorLines(run.stdout), "program output");
        CpuReport cpu = CpuReport.parse(text(run, "cpu.txt", check));
        check.addAll(cpu.problems);
        check.that(cpu.allMethodsCount(main + ".parse(") > 0, "no sample of Demo.parse in cpu.txt");
        HeapReport heap = HeapReport.parse(text(run, "heap.txt", check));
        check.addAll(heap.problems);
        check.equal(60_000L, heap.count(main + "$Record"), "live records in heap.txt");
        File[] sites = run.report("sites").listFiles();
        check.that(sites != null && sites.length > 0, "no allocation-site files");
        // The host counts the classes at exit; a JVM runs the demo with some hundreds.
        Properties meta = new Properties();
        meta.load(new StringReader(text(run, "meta.properties", check)));
        long classes = Long.parseLong(meta.getProperty("classes.loaded", "-1"));
        check.that(classes > 300, "classes.loaded in meta.properties is " + classes);
        System.out.println("demo: " + plain.millis + " ms without the agent, " + run.millis + " ms with it");
    }

    /** The expected exit status, no crash log, no Java exception on stderr. */
    static boolean ranCleanly(JvmRun run, int expectedStatus, Check check) {
        boolean clean = Crashes.ranCleanly(run, expectedStatus);
        if (!clean) check.fail("the run did not end cleanly: " + run.describe());
        return clean;
    }
}
