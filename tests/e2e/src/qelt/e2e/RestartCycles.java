package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;

/**
 * Heap tracking stopped and started again, over and over, on a program that allocates without pause
 * ({@link ChurnProgram}): every start, dump and stop answers (a start used to switch the JVM's free
 * events on again, which on JDK 17 could freeze the JVM while its service thread posted frees), and
 * the last profile's live objects are exact. A client whose target never answers ends within its
 * timeout with one line. The reliability run repeats the cycles on a fixed heap and reads the
 * resident memory after each: every command must answer, and (unless --report-only) the memory must
 * level off after a warm-up.
 */
final class RestartCycles {
    private RestartCycles() {}

    private static final int CYCLES = 12;
    /** Each command's own limit: a hang shows as the client's timeout line, with the stacks kept. */
    private static final String TIMEOUT = "60s";
    private static final String KEPT_TYPE = ChurnProgram.class.getName() + "$Kept";
    /**
     * The readings before this cycle are the warm-up: the JVM's compilers, its VM thread and the allocating
     * threads' malloc arenas reach their size (some 30 to 50 MB over the first 60 cycles on a 2 GB heap).
     */
    private static final int WARM_UP = 60;
    /**
     * Readings on either side whose median is compared: one reading moves by up to 10 MB with the live
     * objects' table at the stop, whose memory is mapped for the profile under way, and the cycles with
     * snapshots (the odd ones, paused longer) read some 20 MB above the others; each span has five of each.
     */
    private static final int SPAN = 10;
    /**
     * After the warm-up the JVM's own arenas (its VM thread's, which runs the collections every start and
     * dump asks for, and its compilers') still grow by up to 0.1 MB a cycle: 3 to 14 MB over the last 130 of
     * 200 cycles; on a machine loaded by other tests, 28 MB, as the arenas grow in steps. A leak of the
     * agent's at 0.5 MB a cycle or more goes beyond this bound; the one this test was made for was 3.4 MB.
     */
    private static final long GROWTH_LIMIT_KB = 64 * 1024;

    static void run(Setup setup, Check check) throws Exception {
        try (TargetJvm target = churn(setup, "cycles", Arrays.asList("-Xms512m", "-Xmx512m"))) {
            for (int cycle = 0; cycle < CYCLES; cycle++) {
                if (!cycle(target, cycle, 600, check)) return;
            }
            liveObjectsExact(target, check);
            finishes(target, check);
        }
        clientTimeout(setup, check);
    }

    /** setup.runs cycles on a fixed, pre-touched heap: the resident memory after warm-up stays flat. */
    static void memory(Setup setup, Check check) throws Exception {
        List<String> options = Arrays.asList("-Xms2g", "-Xmx2g", "-XX:+AlwaysPreTouch");
        List<Long> resident = new ArrayList<>();
        try (TargetJvm target = churn(setup, "memory", options)) {
            for (int cycle = 0; cycle < setup.runs; cycle++) {
                if (!cycle(target, cycle, 300, check)) return;
                resident.add(residentKb(target.pid()));
            }
            finishes(target, check);
        }
        StringBuilder figures = new StringBuilder("restart-memory: resident MB after cycle");
        for (int at = 0; at < resident.size(); at += 20)
            figures.append(String.format(" %d: %.1f", at, resident.get(at) / 1024.0));
        if (resident.size() % 20 != 1 && !resident.isEmpty())
            figures.append(String.format(" %d: %.1f", resident.size() - 1, resident.get(resident.size() - 1) / 1024.0));
        System.out.println(figures);
        if (resident.size() < WARM_UP + 2 * SPAN) {
            check.fail("too few cycles (" + resident.size() + ") to tell growth from warm-up: give --runs 80 or more");
            return;
        }
        long early = median(resident.subList(WARM_UP, WARM_UP + SPAN));
        long late = median(resident.subList(resident.size() - SPAN, resident.size()));
        System.out.printf("restart-memory: median %.1f MB after cycles %d-%d, %.1f MB over the last %d%n",
                early / 1024.0, WARM_UP, WARM_UP + SPAN - 1, late / 1024.0, SPAN);
        if (setup.reportOnly) return;
        check.that(late - early <= GROWTH_LIMIT_KB, String.format(
                "the resident memory grew by %.1f MB over %d cycles after the warm-up, more than %d MB",
                (late - early) / 1024.0, resident.size() - WARM_UP - SPAN, GROWTH_LIMIT_KB / 1024));
    }

    private static TargetJvm churn(Setup setup, String name, List<String> options) throws Exception {
        TargetJvm target = TargetJvm.start(setup, new File(setup.work, name), options,
                ChurnProgram.class.getName(), System.getProperty("java.class.path"));
        target.awaitFile("ready");
        return target;
    }

    /**
     * start (every other one with a snapshot a second), a pause for the profile to fill, dump, stop; false
     * after a failure.
     */
    private static boolean cycle(TargetJvm target, int cycle, long pauseMillis, Check check) throws Exception {
        String out = new File(target.directory, "reports").getPath();
        List<String> start = new ArrayList<>(Arrays.asList("start", target.pid(), "--options", "2,10,1", "--heap-sampling",
                "0", "--out", out));
        if (cycle % 2 == 1) start.addAll(Arrays.asList("--interval", "1"));
        if (!answered(target, cycle, start, check)) return false;
        Thread.sleep(cycle % 2 == 1 ? Math.max(pauseMillis, 1200) : pauseMillis);
        return answered(target, cycle, Arrays.asList("dump", target.pid(), "--out", out), check)
                && answered(target, cycle, Arrays.asList("stop", target.pid(), "--out", out), check);
    }

    private static boolean answered(TargetJvm target, int cycle, List<String> command, Check check) throws Exception {
        List<String> args = new ArrayList<>(command);
        args.addAll(Arrays.asList("--timeout", TIMEOUT));
        JvmRun run = target.quarnel(args.toArray(new String[0]));
        if (run.status == 0) return true;
        String stacks = run.stderr.contains(" within ") ? " (" + target.keepStacks() + ")" : "";
        check.fail("cycle " + cycle + ": quarnel " + String.join(" ", args) + " failed" + stacks + ": "
                + run.describe());
        return false;
    }

    /** After the cycles, a profile whose live objects are known: exactly the kept ones of their type. */
    private static void liveObjectsExact(TargetJvm target, Check check) throws Exception {
        File out = new File(target.directory, "last");
        List<String> start = Arrays.asList("start", target.pid(), "--options", "2,10,1", "--heap-sampling", "0");
        if (!answered(target, CYCLES, start, check)) return;
        target.tell("keep");
        target.awaitFile("kept");
        if (!answered(target, CYCLES, Arrays.asList("dump", target.pid(), "--out", out.getPath()), check)) return;
        HeapReport heap = HeapReport.parse(AttachScenarios.report(out, "heap.txt", check));
        check.addAll(heap.problems);
        check.equal((long) ChurnProgram.KEPT, heap.count(KEPT_TYPE), "live " + KEPT_TYPE + " after " + CYCLES
                + " restarts");
        answered(target, CYCLES, Arrays.asList("stop", target.pid()), check);
    }

    private static void finishes(TargetJvm target, Check check) throws Exception {
        JvmRun run = target.finish();
        if (Scenarios.ranCleanly(run, 0, check))
            check.that(run.stdout.startsWith("churn: " + ChurnProgram.ALLOCATORS + " allocators done"),
                    "program output: " + run.stdout);
    }

    /**
     * A target stopped by SIGSTOP answers nothing: status and dump end within their --timeout (and the
     * start of the client's own JVM) with exit status 1 and one line naming the command and what it
     * waited for; once continued, the target answers again and ends as it would.
     */
    private static void clientTimeout(Setup setup, Check check) throws Exception {
        try (TargetJvm target = TargetJvm.start(setup, new File(setup.work, "stopped"),
                JvmRun.agent(setup, "0,10,1"))) {
            target.awaitFile("ready");
            // The attach listener is up from here on, so the client's wait is for the reply.
            if (!QuarnelClient.succeeded(target.quarnel("status", target.pid()), "quarnel status", check)) return;
            signal("STOP", target.pid());
            try {
                for (String command : new String[] {"status", "dump"}) {
                    JvmRun run = target.quarnel(command, target.pid(), "--timeout", "3s");
                    QuarnelClient.refused(run, "quarnel " + command + " of a stopped JVM", command + ": JVM "
                            + target.pid() + " did not ", check);
                    check.that(run.stderr.contains("within 3s"), "the line does not give the limit: " + run.stderr);
                    check.that(run.millis < 3_000 + 20_000, "quarnel " + command + " took " + run.millis
                            + " ms with a timeout of 3 s");
                }
            } finally {
                signal("CONT", target.pid());
            }
            QuarnelClient.succeeded(target.quarnel("status", target.pid()), "quarnel status once continued", check);
            JvmRun run = target.finish();
            if (Scenarios.ranCleanly(run, 0, check))
                check.equal(AttachScenarios.output(0), run.stdout, "program output after the stop");
        }
    }

    private static void signal(String name, String pid) throws IOException, InterruptedException {
        Process kill = new ProcessBuilder("kill", "-" + name, pid).inheritIO().start();
        if (kill.waitFor() != 0) throw new IOException("kill -" + name + " " + pid + " failed");
    }

    private static long residentKb(String pid) throws IOException {
        for (String line : Files.readAllLines(Paths.get("/proc", pid, "status"), StandardCharsets.ISO_8859_1)) {
            if (line.startsWith("VmRSS:")) return Long.parseLong(line.replaceAll("[^0-9]", ""));
        }
        throw new IOException("no VmRSS for " + pid);
    }

    private static long median(List<Long> values) {
        List<Long> sorted = new ArrayList<>(values);
        Collections.sort(sorted);
        return sorted.get(sorted.size() / 2);
    }
}
