package qelt.e2e;

import java.io.File;
import java.util.Collections;
import java.util.List;
import java.util.Map;

/**
 * {@link AllocationLoadProgram} under 2,10,1 with a snapshot a second and a dump every few seconds,
 * with the CPU samples walked by signal and again by handshake:
 * the allocation path met at once by class loads, collections, frees, brief threads, CPU samples and
 * reports, as a servlet container meets it. Every step ends in its time (a hang keeps the target's
 * native and Java stacks), the program did all its kinds of work, every dump is complete, and the
 * heap at exit holds exactly the Keepers the rings keep.
 */
final class AllocationLoad {
    private AllocationLoad() {}

    /** The load lasts this long at least, and until the dumps are done. */
    private static final long SECONDS = 20;
    private static final int DUMPS = 4;
    private static final long DUMP_PAUSE_MS = 3000;
    /** Below these the load did not come together: one of its threads was starved or stuck. */
    private static final long MIN_ROUNDS = 20, MIN_CLASSES = 50, MIN_COLLECTIONS = 20, MIN_BRIEF_THREADS = 50;

    /**
     * Once with the CPU samples walked by signal, once by handshake (each walk of another thread a
     * suspension and a handshake, which waits for the allocating threads to reach a safe point).
     */
    static void run(Setup setup, Check check) throws Exception {
        runOnce(setup, "signals", Collections.emptyMap(), check);
        runOnce(setup, "handshakes", Collections.singletonMap("QUARNEL_ASYNC_TRACES", "0"), check);
    }

    private static void runOnce(Setup setup, String walks, Map<String, String> environment, Check check)
            throws Exception {
        JvmRun.Launch launch = new JvmRun.Launch(JvmRun.agent(setup, "2,10,1", "-Xmx512m", "-Dqelt.trace.interval=1"),
                AllocationLoadProgram.class.getName());
        launch.classPath = System.getProperty("java.class.path");
        launch.environment.putAll(environment);
        Check run = new Check();
        try (TargetJvm target = TargetJvm.start(setup, new File(setup.work, walks), launch)) {
            load(target, run);
        }
        for (String failure : run.failures()) check.fail("walks by " + walks + ": " + failure);
    }

    private static void load(TargetJvm target, Check check) throws Exception {
        target.awaitFile("ready");
        long end = System.nanoTime() + SECONDS * 1_000_000_000L;
        for (int i = 1; i <= DUMPS; i++) {
            File folder = new File(target.directory, "dump-" + i);
            JvmRun dump = target.quarnel("dump", target.pid(), "--out", folder.getPath());
            if (QuarnelClient.succeeded(dump, "quarnel dump " + i, check)) checkHeap(folder, -1, check);
            Thread.sleep(DUMP_PAUSE_MS);
        }
        while (System.nanoTime() < end && target.running()) Thread.sleep(DUMP_PAUSE_MS / 10);
        JvmRun run = target.finish();
        if (!Scenarios.ranCleanly(run, 0, check)) return;
        checkCounts(run, check);
        checkHeap(new File(run.directory, "reports"), AllocationLoadProgram.KEEPERS, check);
        List<String> snapshots = ScheduledSnapshots.folders(new File(run.directory, "reports/snapshots"));
        check.that(!snapshots.isEmpty(), "no snapshot was written");
    }

    /** The heap report parses; at exit it counts the Keepers exactly (keepers -1: any count). */
    private static void checkHeap(File folder, long keepers, Check check) throws Exception {
        HeapReport heap = HeapReport.parse(AttachScenarios.report(folder, "heap.txt", check));
        check.addAll(heap.problems);
        if (keepers >= 0) check.equal(keepers, heap.count(AllocationLoadProgram.KEEPER), "live Keepers in heap.txt at exit");
    }

    private static void checkCounts(JvmRun run, Check check) {
        String counts = null;
        for (String line : run.stdout.split("\n"))
            if (line.startsWith("allocation-load: ")) counts = line;
        if (counts == null) {
            check.fail("the program gave no counts: " + run.describe());
            return;
        }
        System.out.println(counts);
        check.that(count(counts, "rounds") >= MIN_ROUNDS && count(counts, "classes") >= MIN_CLASSES
                && count(counts, "collections") >= MIN_COLLECTIONS
                && count(counts, "briefThreads") >= MIN_BRIEF_THREADS, "too little of the load done: " + counts);
    }

    private static long count(String line, String name) {
        for (String field : line.split(" "))
            if (field.startsWith(name + "=")) return Long.parseLong(field.substring(name.length() + 1));
        return -1;
    }
}
