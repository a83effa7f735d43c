package qelt.e2e;

import java.io.File;
import java.io.IOException;

/**
 * Heap sampling on the real JVM: with qelt.trace.heapSampling=64k the
 * reports estimate the live objects of SampledLiveSet (50,000 short[] and
 * 200,000 int[]) within 10%, from its allocation sites too, and say that
 * they are estimates, each with the samples behind it and a range (in the
 * page, heap-errors.txt and site-errors/); a bad value is told in one line
 * and every allocation is tracked, the counts of LiveSet exact, with no
 * error written.
 */
final class SampledHeap {
    private SampledHeap() {}

    private static final String PROGRAM = "qelt.examples.SampledLiveSet";
    private static final long INTERVAL = 64 * 1024;

    static void run(Setup setup, Check check) throws Exception {
        sampled(setup, check);
        badValue(setup, check);
    }

    private static void sampled(Setup setup, Check check) throws Exception {
        JvmRun run = JvmRun.run(setup, new File(setup.work, "sampled"),
                withHeap(JvmRun.agent(setup, "2,10,0", "-Dqelt.trace.heapSampling=64k")), PROGRAM);
        if (!Scenarios.ranCleanly(run, 0, check)) return;
        HeapReport heap = HeapReport.parse(Scenarios.text(run, "heap.txt", check));
        check.addAll(heap.problems);
        near(check, 50_000, heap.count("short[]"), "estimated live short[] in heap.txt");
        near(check, 200_000, heap.count("int[]"), "estimated live int[] in heap.txt");
        near(check, 50_000L * 2016, bytes(heap, "short[]"), "estimated bytes of short[] in heap.txt");
        SiteReport shorts = Scenarios.sites(run, "short[]", check);
        if (shorts != null) {
            near(check, 50_000, shorts.ownCount(PROGRAM + ".makeShorts(", PROGRAM + ".main("),
                    "estimated short[] allocated by makeShorts");
        }
        SiteReport ints = Scenarios.sites(run, "int[]", check);
        if (ints != null) {
            near(check, 200_000, ints.ownCount(PROGRAM + ".makeInts(", PROGRAM + ".main("),
                    "estimated int[] allocated by makeInts");
        }
        errors(run, check);
        String meta = Scenarios.text(run, "meta.properties", check);
        check.that(meta.contains("heap.sampling=" + INTERVAL + "\n"), "meta.properties gives the interval: " + meta);
        check.that(meta.contains("heap.estimate=estimated counts and bytes"), "meta.properties says estimated");
        String page = Scenarios.text(run, "report.html", check);
        check.that(page.contains("\"heapSampling\":" + INTERVAL), "the page's data give the interval");
        check.that(page.contains("estimated counts and bytes: objects were sampled about once every 64 KiB"),
                "the page says the heap numbers are estimates");
    }

    private static void badValue(Setup setup, Check check) throws Exception {
        String liveSet = "qelt.examples.LiveSet";
        JvmRun run = JvmRun.run(setup, new File(setup.work, "bad-value"),
                JvmRun.agent(setup, "2,10,0", "-Dqelt.trace.heapSampling=64kb"), liveSet);
        if (!Scenarios.ranCleanly(run, 0, check)) return;
        String told = "Quarnel: qelt.trace.heapSampling=64kb is not a size in bytes such as 4096, 512k or 1m, "
                + "below 2g; every allocation is tracked\n";
        check.that(run.stderr.contains(told), "one line says the value is bad: " + run.stderr);
        check.equal(run.stderr.indexOf(told), run.stderr.lastIndexOf(told), "the bad value is told once");
        HeapReport heap = HeapReport.parse(Scenarios.text(run, "heap.txt", check));
        check.equal(200_000L, heap.count(liveSet + "$Item"), "live " + liveSet + "$Item, every one tracked");
        String meta = Scenarios.text(run, "meta.properties", check);
        check.that(!meta.contains("heap.sampling") && !meta.contains("heap.estimate"),
                "meta.properties of an exact heap says nothing of sampling: " + meta);
        check.that(!run.report("heap-errors.txt").exists(), "an exact heap has no heap-errors.txt");
    }

    /**
     * The errors go with the estimates: 50,000 short[] of 2 KiB at 64 KiB
     * give about 1,500 samples, 200,000 int[] some hundreds. Whether a range
     * covers the truth is a matter of chance, measured in a series by
     * bench/overhead/sampled_accuracy.py, not asserted by one run.
     */
    private static void errors(JvmRun run, Check check) throws IOException {
        String errors = Scenarios.text(run, "heap-errors.txt", check);
        for (String type : new String[] {"short[]", "int[]"}) {
            long samples = -1;
            for (String line : errors.split("\n")) {
                String[] fields = line.split(" ");
                if (fields.length == 4 && fields[0].equals(type)) samples = Long.parseLong(fields[1]);
            }
            check.that(samples >= 100, "heap-errors.txt gives the samples of " + type + ": " + errors);
            File siteErrors = run.report("site-errors/" + type + ".txt");
            check.that(siteErrors.isFile(), "site-errors/ holds the errors of " + type + "'s sites");
        }
        String page = Scenarios.text(run, "report.html", check);
        check.that(java.util.regex.Pattern.compile("\\[\"short\\[\\]\",\\d+,\\d+,\\d+,\\[\\d+,\\d+,\\d+,\\d+,\\d+,false\\]\\]")
                .matcher(page).find(),
                "the page's heap row of short[] carries its range");
    }

    private static java.util.List<String> withHeap(java.util.List<String> options) {
        options.add("-Xmx1g");
        return options;
    }

    private static long bytes(HeapReport heap, String type) {
        long[] totals = heap.types.get(type);
        return totals == null ? 0 : totals[1];
    }

    private static void near(Check check, long truth, long estimate, String what) {
        check.that(Math.abs(estimate - truth) <= truth / 10, what + ": " + estimate + ", not within 10% of " + truth);
    }
}
