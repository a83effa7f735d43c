package qelt.e2e;

import java.io.File;

/**
 * A thread whose call tree starts over keeps every sample: StaticStart's
 * main thread works in the main class's static initializer, then in main.
 * cpu.txt shows main's tree alone, as it always has; cpu-earlier.txt holds
 * the initializer's tree (and any other a thread's tree held before it
 * started over), so that for every thread the trees of both hold all its
 * counted samples, and so does cpu.collapsed, which is made from both.
 */
final class EarlierTrees {
    private EarlierTrees() {}

    private static final String PROGRAM = "qelt.examples.StaticStart";
    private static final String INITIALIZER = PROGRAM + ".<clinit>";
    /** The initializer works 400 ms, sampled about once a millisecond. */
    private static final long MIN_INITIALIZER_SAMPLES = 100;

    static void check(Setup setup, Check check) throws Exception {
        JvmRun run = JvmRun.run(setup, new File(setup.work, "static-start"), JvmRun.agent(setup, "0,10,1"), PROGRAM,
                "400");
        if (!Scenarios.ranCleanly(run, 0, check)) return;
        check.equal("static start done\n", run.stdout, "program output");
        CpuReport cpu = CpuReport.parse(Scenarios.text(run, "cpu.txt", check));
        CpuReport earlier = CpuReport.parse(Scenarios.text(run, "cpu-earlier.txt", check));
        check.addAll(cpu.problems);
        check.addAll(earlier.problems);
        CpuReport.ThreadBlock main = cpu.thread("main");
        check.that(main != null && main.root != null && main.root.method.startsWith(PROGRAM + ".main("),
                "cpu.txt's tree of main is not main's: " + (main == null || main.root == null ? null : main.root.method));
        CpuReport.ThreadBlock mainBefore = earlier.thread("main");
        long initializer = 0;
        if (mainBefore != null) {
            for (CpuReport.Node tree : mainBefore.roots) if (tree.method.startsWith(INITIALIZER + "(")) initializer += tree.count;
        }
        check.that(initializer >= MIN_INITIALIZER_SAMPLES,
                "cpu-earlier.txt holds " + initializer + " samples of main under " + INITIALIZER);

        long counted = 0;
        int next = 0;
        for (CpuReport.ThreadBlock thread : cpu.threads) {
            long trees = thread.treeSamples();
            // cpu-earlier.txt's thread lines are cpu.txt's, in its order.
            if (next < earlier.threads.size() && earlier.threads.get(next).name.equals(thread.name)
                    && earlier.threads.get(next).lastSampleTime == thread.lastSampleTime) {
                trees += earlier.threads.get(next++).treeSamples();
            }
            check.equal(thread.directSamples(), trees, "samples of " + thread.name + "'s trees against its counted ones");
            counted += thread.directSamples();
        }
        check.equal(earlier.threads.size(), next, "threads of cpu-earlier.txt found in cpu.txt, in order");
        File collapsed = run.report("cpu.collapsed");
        check.equal(counted, CollapsedStacks.total(collapsed, check), "samples of cpu.collapsed against those counted");
        check.equal(initializer, CollapsedStacks.total(collapsed, INITIALIZER + ";", check),
                "samples of cpu.collapsed under the initializer");
        System.out.println("earlier trees: " + initializer + " samples of main in " + INITIALIZER + ", "
                + (main == null ? 0 : main.directSamples()) + " in all, " + earlier.threads.size()
                + " threads with earlier trees");
    }
}
