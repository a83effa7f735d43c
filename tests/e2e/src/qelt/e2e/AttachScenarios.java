package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.io.StringReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Properties;

/**
 * The agent on a running program: loaded by attach and steered by quarnel commands (start, dump, stop,
 * status, profile). The target, AttachTarget, runs as a service would until it is told to finish, and
 * must then end as it would have without the agent.
 */
final class AttachScenarios {
    private AttachScenarios() {}

    private static final String KEPT_TYPE = TargetJvm.MAIN + "$Kept";
    private static final long KEPT = 12_345;
    /** The target's methods and their shares of its work, in percent. */
    private static final Object[][] SHARES = {{"fifty", 50}, {"thirty", 30}, {"twenty", 20}};
    private static final String[] REPORTS = {"cpu.txt", "heap.txt", "report.html", "meta.properties"};

    /** profile: a target started without the agent is sampled for three seconds and runs on. */
    static void attach(Setup setup, Check check) throws Exception {
        try (TargetJvm target = TargetJvm.start(setup, new File(setup.work, "run"), Collections.emptyList())) {
            List<String> workers = Arrays.asList(target.awaitFile("ready").split("\n"));
            File out = new File(target.directory, "profile");
            JvmRun profile = target.quarnel("profile", target.pid(), "--duration", "3s", "--out", out.getPath());
            if (QuarnelClient.succeeded(profile, "quarnel profile", check)) {
                File page = new File(out, "report.html");
                check.equal(page.getAbsolutePath(), QuarnelClient.lastLine(profile), "the last line of quarnel profile");
                check.that(page.isFile(), "quarnel profile wrote no " + page);
                CpuReport cpu = CpuReport.parse(report(out, "cpu.txt", check));
                check.addAll(cpu.problems);
                checkShares(cpu, check);
                for (String worker : workers) {
                    CpuReport.ThreadBlock thread = cpu.thread(worker);
                    check.that(thread != null && thread.countedSamples() > 0, "worker " + worker + " was not sampled");
                }
            }
            endsAsItWould(target, 0, check);
        }
    }

    private static void checkShares(CpuReport cpu, Check check) {
        long all = 0;
        long[] counts = new long[SHARES.length];
        for (int i = 0; i < SHARES.length; i++) {
            counts[i] = cpu.allMethodsCount(TargetJvm.MAIN + "." + SHARES[i][0] + "(");
            all += counts[i];
        }
        check.that(all >= 300, "too few samples of the work methods: " + all);
        for (int i = 0; i < SHARES.length && all > 0; i++) {
            double percent = 100.0 * counts[i] / all;
            int expected = (Integer) SHARES[i][1];
            check.that(Math.abs(percent - expected) <= 5.0, String.format(
                    "%s has %.1f%% of the work samples, not %d%% +- 5", SHARES[i][0], percent, expected));
        }
    }

    /**
     * start with heap tracking, then dump: the heap table holds exactly the objects kept after the
     * start, not the target's older ones of the same class, and the reports say since when.
     */
    static void attachHeap(Setup setup, Check check) throws Exception {
        try (TargetJvm target = TargetJvm.start(setup, new File(setup.work, "run"), Collections.emptyList())) {
            target.awaitFile("ready");
            File out = new File(target.directory, "heap");
            long beforeStart = System.currentTimeMillis();
            JvmRun start = target.quarnel("start", target.pid(), "--options", "2,10,0", "--heap-sampling", "0", "--out",
                    out.getPath());
            long afterStart = System.currentTimeMillis();
            if (QuarnelClient.succeeded(start, "quarnel start --options 2,10,0 --heap-sampling 0", check)) {
                target.tell("keep");
                target.awaitFile("kept");
                JvmRun dump = target.quarnel("dump", target.pid(), "--out", out.getPath());
                if (QuarnelClient.succeeded(dump, "quarnel dump", check)) {
                    HeapReport heap = HeapReport.parse(report(out, "heap.txt", check));
                    check.addAll(heap.problems);
                    check.equal(KEPT, heap.count(KEPT_TYPE), "live " + KEPT_TYPE + " in heap.txt");
                    long since = heapSince(out, check);
                    check.that(since >= beforeStart && since <= afterStart, "heap.since " + since
                            + " is not within the start command, " + beforeStart + " to " + afterStart);
                    check.that(page(out, check).contains("live objects allocated since"),
                            "report.html does not say \"live objects allocated since\"");
                }
                QuarnelClient.succeeded(target.quarnel("stop", target.pid()), "quarnel stop", check);
            }
            endsAsItWould(target, KEPT, check);
        }
    }

    /**
     * A profile describes itself alone: after a sampled heap profile is started and stopped, a
     * CPU-only profile's meta.properties and page say nothing of heap sampling.
     */
    static void attachSettings(Setup setup, Check check) throws Exception {
        try (TargetJvm target = TargetJvm.start(setup, new File(setup.work, "run"), Collections.emptyList())) {
            target.awaitFile("ready");
            JvmRun start = target.quarnel("start", target.pid(), "--options", "2,10,1", "--heap-sampling", "64k",
                    "--out", new File(target.directory, "sampled").getPath());
            if (!QuarnelClient.succeeded(start, "quarnel start --heap-sampling 64k", check)) return;
            if (!QuarnelClient.succeeded(target.quarnel("stop", target.pid()), "quarnel stop", check)) return;
            File out = new File(target.directory, "cpu-only");
            JvmRun profile = target.quarnel("profile", target.pid(), "--duration", "1s", "--out", out.getPath());
            if (QuarnelClient.succeeded(profile, "quarnel profile after a sampled profile", check)) {
                String meta = report(out, "meta.properties", check);
                check.that(!meta.contains("heap.sampling") && !meta.contains("heap.estimate"),
                        "a CPU-only profile's meta.properties keeps the earlier profile's sampling: " + meta);
            }
            endsAsItWould(target, 0, check);
        }
    }

    /**
     * The agent loaded at start-up takes commands: two dumps while it runs, each complete and the
     * second holding the first's samples; stop and start again; the reports at exit still go to
     * qelt.trace.out, from the profile begun by the second start: its heap holds just the objects
     * kept after it.
     */
    static void commands(Setup setup, Check check) throws Exception {
        try (TargetJvm target = TargetJvm.start(setup, new File(setup.work, "run"), JvmRun.agent(setup, "7,10,1"))) {
            target.awaitFile("ready");
            long[] fifty = new long[2];
            for (int i = 0; i < fifty.length; i++) {
                File folder = new File(target.directory, "dump-" + (i + 1));
                JvmRun dump = target.quarnel("dump", target.pid(), "--out", folder.getPath());
                if (!QuarnelClient.succeeded(dump, "quarnel dump --out " + folder.getName(), check)) return;
                fifty[i] = complete(folder, true, check).allMethodsCount(TargetJvm.MAIN + ".fifty(");
            }
            check.that(fifty[0] > 0 && fifty[1] >= fifty[0],
                    "samples of fifty: " + fifty[0] + " in the first dump, " + fifty[1] + " in the second");
            if (!QuarnelClient.succeeded(target.quarnel("stop", target.pid()), "quarnel stop", check)) return;
            statusSays(target, "stopped", check);
            long restart = System.currentTimeMillis();
            JvmRun start = target.quarnel("start", target.pid(), "--options", "7,10,1", "--heap-sampling", "0");
            if (!QuarnelClient.succeeded(start, "quarnel start after stop", check)) return;
            statusSays(target, "running", check);
            target.tell("keep");
            target.awaitFile("kept");
            JvmRun run = target.finish();
            if (!Scenarios.ranCleanly(run, 0, check)) return;
            check.equal(output(KEPT), Diagnostics.withoutMonitorLines(run.stdout), "program output");
            File atExit = new File(run.directory, "reports");
            complete(atExit, true, check);
            long since = heapSince(atExit, check);
            check.that(since >= restart, "heap.since at exit is " + since + ", before the second start at " + restart);
            check.equal(KEPT, HeapReport.parse(report(atExit, "heap.txt", check)).count(KEPT_TYPE),
                    "live " + KEPT_TYPE + " in heap.txt at exit, all made after the second start");
        }
    }

    private static void statusSays(TargetJvm target, String state, Check check) throws Exception {
        JvmRun status = target.quarnel("status", target.pid());
        if (QuarnelClient.succeeded(status, "quarnel status", check))
            check.that(status.stdout.contains(state), "quarnel status does not say " + state + ": " + status.stdout);
    }

    /**
     * Wrong commands are refused with one line and exit status 1, and the target runs on unharmed: a
     * process that is no JVM, options other than those running, a dump folder that cannot be made,
     * a command the agent does not know (sent by jcmd, which tells nothing of the reply).
     */
    static void attachErrors(Setup setup, Check check) throws Exception {
        notAJvm(setup, check);
        try (TargetJvm target = TargetJvm.start(setup, new File(setup.work, "run"), Collections.emptyList())) {
            target.awaitFile("ready");
            JvmRun start = target.quarnel("start", target.pid(), "--options", "0,10,1", "--out",
                    new File(target.directory, "reports").getPath());
            if (!QuarnelClient.succeeded(start, "quarnel start --options 0,10,1", check)) return;
            QuarnelClient.refused(target.quarnel("start", target.pid(), "--options", "2,10,0"),
                    "quarnel start with other options", "0,10,1", check);
            for (File folder : unwritableFolders(target.directory)) {
                QuarnelClient.refused(target.quarnel("dump", target.pid(), "--out", folder.getPath()),
                        "quarnel dump into " + folder, folder.getParent(), check);
            }
            unknownCommand(setup, target, check);
            JvmRun status = target.quarnel("status", target.pid());
            if (QuarnelClient.succeeded(status, "quarnel status after the errors", check))
                check.that(status.stdout.contains("running") && status.stdout.contains("0,10,1"),
                        "the status after the errors is not running with 0,10,1: " + status.stdout);
            File after = new File(target.directory, "after-errors");
            if (QuarnelClient.succeeded(target.quarnel("dump", target.pid(), "--out", after.getPath()),
                    "quarnel dump after the errors", check))
                complete(after, false, check);
            endsAsItWould(target, 0, check);
        }
    }

    /** profile on a process that is no JVM is refused, and the process is left alone. */
    private static void notAJvm(Setup setup, Check check) throws Exception {
        File directory = new File(setup.work, "no-jvm");
        Process sleep = new ProcessBuilder("sleep", "30").start();
        try {
            String pid = Long.toString(sleep.pid());
            JvmRun profile = new QuarnelClient(setup, directory).run("profile", pid, "--duration", "1s", "--out",
                    new File(directory, "profile").getAbsolutePath());
            QuarnelClient.refused(profile, "quarnel profile on sleep", pid, check);
            if (!sleep.isAlive()) check.fail("quarnel profile on sleep ended it, status " + sleep.exitValue());
        } finally {
            sleep.destroyForcibly().waitFor();
        }
    }

    /**
     * A folder under a regular file, which no one can make, and one under a read-only directory: one
     * made so, or for root, whom that does not stop, /sys.
     */
    private static List<File> unwritableFolders(File directory) throws IOException {
        File file = new File(directory, "a-file");
        Files.write(file.toPath(), new byte[0]);
        File readOnly = new File(directory, "read-only");
        Files.createDirectories(readOnly.toPath());
        readOnly.setWritable(false, false);
        List<File> folders = new ArrayList<>(Collections.singletonList(new File(file, "reports")));
        for (File candidate : new File[] {readOnly, new File("/sys")}) {
            File probe = new File(candidate, "quarnel-probe");
            if (probe.mkdir()) {
                probe.delete();
                continue;
            }
            folders.add(new File(candidate, "quarnel-reports"));
            return folders;
        }
        System.out.println("attach-errors: no read-only directory for this user; that case is not run");
        return folders;
    }

    /** jcmd JVMTI.agent_load with a command string the agent does not know: one line on the target's stderr. */
    private static void unknownCommand(Setup setup, TargetJvm target, Check check) throws Exception {
        File jcmd = new File(new File(setup.java).getParentFile(), "jcmd");
        if (!jcmd.canExecute()) {
            System.out.println("attach-errors: " + jcmd + " is not there (a JRE); no unknown command is sent");
            return;
        }
        int before = target.stderr().length();
        target.tool("jcmd", Arrays.asList(jcmd.getPath(), target.pid(), "JVMTI.agent_load",
                new File(setup.agent).getAbsolutePath(), "frobnicate"));
        String told = target.stderr().substring(before);
        long lines = Arrays.stream(told.split("\n")).filter(line -> line.startsWith("Quarnel:")).count();
        check.that(lines == 1 && told.contains("frobnicate"),
                "the target did not tell one line on the unknown command frobnicate:\n" + told);
    }

    /** Told to finish, the target prints its line and ends with status 0, as without the agent. */
    private static void endsAsItWould(TargetJvm target, long kept, Check check) throws Exception {
        JvmRun run = target.finish();
        if (Scenarios.ranCleanly(run, 0, check)) check.equal(output(kept), run.stdout, "program output");
    }

    static String output(long kept) {
        return "attach target: 3 workers done, " + kept + " objects kept\n";
    }

    /**
     * The four reports are there, cpu.txt and heap.txt read without a fault, and heap.txt is empty
     * only when heap tracking is off; gives cpu.txt.
     */
    private static CpuReport complete(File folder, boolean heapTracked, Check check) throws IOException {
        for (String name : REPORTS) {
            File file = new File(folder, name);
            boolean mayBeEmpty = name.equals("heap.txt") && !heapTracked;
            check.that(file.isFile() && (mayBeEmpty || file.length() > 0), "no " + name + " in " + folder);
        }
        CpuReport cpu = CpuReport.parse(report(folder, "cpu.txt", check));
        check.addAll(cpu.problems);
        check.addAll(HeapReport.parse(report(folder, "heap.txt", check)).problems);
        return cpu;
    }

    private static long heapSince(File folder, Check check) throws IOException {
        Properties meta = new Properties();
        meta.load(new StringReader(report(folder, "meta.properties", check)));
        String since = meta.getProperty("heap.since");
        check.that(since != null, "meta.properties in " + folder + " has no heap.since");
        return since == null ? -1 : Long.parseLong(since);
    }

    private static String page(File folder, Check check) throws IOException {
        File page = new File(folder, "report.html");
        if (page.isFile()) return new String(Files.readAllBytes(page.toPath()), StandardCharsets.UTF_8);
        check.fail("no report.html in " + folder);
        return "";
    }

    /** A report's text; a missing report is a failed check and reads as empty. */
    static String report(File folder, String name, Check check) throws IOException {
        File file = new File(folder, name);
        if (file.isFile()) return JvmRun.read(file);
        check.fail("no " + name + " in " + folder);
        return "";
    }
}
