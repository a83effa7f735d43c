package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.util.HashMap;
import java.util.Map;
import java.util.Collections;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.regex.Pattern;

/**
 * What quarnel says, and its exit status, where a user's command meets a target that is not as
 * asked: a profile while another runs, a stop after a stop, a folder that cannot be written, a target
 * that ends during its profile, a JVM whose attach mechanism is off. A first attach leaves no
 * class-sharing warning on the target's standard error, and the front end's native still binds.
 */
final class CommandWords {
    private CommandWords() {}

    private static final String SHARING_WARNING = "Sharing is only supported for boot loader classes";
    private static final String OFF = "-XX:+DisableAttachMechanism";
    private static final long RUNNING_WAIT_MILLIS = 60_000;

    /**
     * The cases: what is done, the exit status, the stream said on (stderr: one line; stdout: its last),
     * and the line, a pattern in which PID and OUT stand for the target and the folder.
     */
    private static final String[][] CASES = {
        {"a second quarnel profile while one runs", "1", "stderr",
            "^quarnel: quarnel profile \\d+ is profiling PID since [0-9:]{8}: one profile at a time; it ends when its"
                + " duration is over, or now by Ctrl-C in its terminal \\(kill -INT \\d+\\)$"},
        {"the first quarnel profile", "0", "stdout", "^OUT/report.html$"},
        {"quarnel stop", "0", "stdout", "^OUT/report.html$"},
        {"a second quarnel stop", "0", "stdout", "^profiling was stopped already, at [-0-9: ]{19}; nothing written$"},
        {"quarnel dump under a file", "1", "stderr", "^quarnel: cannot write into OUT: (/[^:]*: )?Not a directory$"},
        {"quarnel dump into a read-only folder", "1", "stderr", "^quarnel: cannot write into OUT: (/[^:]*: )?"
            + "(Permission denied|Operation not permitted|Read-only file system)$"},
        {"quarnel profile of a target that ends", "3", "stderr", "^quarnel: PID ended during the profile after \\d+s"
            + " of 1m00s; the reports it wrote at its exit are in OUT$"},
        {"quarnel status with " + OFF, "1", "stderr", "^quarnel: PID was started with " + Pattern.quote(OFF)
            + ": nothing can attach to it, so the agent cannot be loaded into it or reached now; -agentpath at its"
            + " start gives it the agent$"},
        {"quarnel profile with " + OFF, "1", "stderr", "^quarnel: PID was started with " + Pattern.quote(OFF)
            + ": nothing can attach to it"},
    };

    /** A case's expected outcome, its pattern filled in. */
    private static final class Said {
        final String what;
        final int status;
        final boolean onStderr;
        final Pattern line;

        private Said(String[] row, String pid, File out) {
            what = row[0];
            status = Integer.parseInt(row[1]);
            onStderr = row[2].equals("stderr");
            String folder = out == null ? "" : Pattern.quote(out.getPath());
            line = Pattern.compile(row[3].replace("PID", pid).replace("OUT", folder));
        }

        static Said of(String what, String pid, File out) {
            for (String[] row : CASES) if (row[0].equals(what)) return new Said(row, pid, out);
            throw new IllegalArgumentException("no case " + what);
        }
    }

    static void run(Setup setup, Check check) throws Exception {
        try (TargetJvm target = TargetJvm.start(setup, new File(setup.work, "run"), Collections.emptyList())) {
            target.awaitFile("ready");
            oneProfileAtATime(target, check);
            stopAfterStop(target, check);
            unwritable(target, check);
            String stderr = target.stderr();
            check.that(!stderr.contains(SHARING_WARNING), "the attach left the class-sharing warning:\n" + stderr);
            endsDuringProfile(target, check);
        }
        try (TargetJvm closed = TargetJvm.start(setup, new File(setup.work, "closed"), Collections.singletonList(OFF))) {
            closed.awaitFile("ready");
            String pid = closed.pid();
            for (String[] command : new String[][] {{"status", pid}, {"profile", pid, "--duration", "1s"}}) {
                JvmRun run = closed.quarnel(command);
                says(run, Said.of("quarnel " + command[0] + " with " + OFF, pid, null), check);
                check.that(!run.stderr.contains("quarnel start"), "quarnel " + command[0] + " on a JVM with " + OFF
                        + " suggests quarnel start: " + run.stderr);
            }
            JvmRun end = closed.finish();
            if (Scenarios.ranCleanly(end, 0, check)) check.equal(AttachScenarios.output(0), end.stdout, "program output");
        }
    }

    /** A second profile is refused while the first runs, which goes on and ends as asked. */
    private static void oneProfileAtATime(TargetJvm target, Check check) throws Exception {
        File first = new File(target.directory, "first");
        File second = new File(target.directory, "second");
        ExecutorService background = Executors.newSingleThreadExecutor();
        try {
            Future<JvmRun> running = background.submit(() ->
                    target.quarnel("profile", target.pid(), "--duration", "10s", "--out", first.getPath()));
            if (!awaitProfile(target, check)) return;
            JvmRun refused = target.quarnel("profile", target.pid(), "--duration", "1s", "--out", second.getPath());
            says(refused, Said.of("a second quarnel profile while one runs", target.pid(), null), check);
            check.that(!new File(second, "report.html").exists(), "the refused profile wrote " + second);
            JvmRun firstRun = running.get();
            says(firstRun, Said.of("the first quarnel profile", target.pid(), first), check);
            // On the system class path the front end's classes load and its native binds.
            for (String report : new String[] {"cpu.txt", "threads-cpu.txt"})
                check.that(new File(first, report).length() > 0, "the first profile wrote no " + report);
        } finally {
            background.shutdownNow();
        }
    }

    /** Until the agent's status names a quarnel profile's start; false (a failed check) when it never does. */
    private static boolean awaitProfile(TargetJvm target, Check check) throws Exception {
        long deadline = System.currentTimeMillis() + RUNNING_WAIT_MILLIS;
        while (System.currentTimeMillis() < deadline) {
            JvmRun status = target.quarnel("status", target.pid());
            if (status.status == 0 && status.stdout.contains("a quarnel profile's, pid ")) return true;
            Thread.sleep(200);
        }
        check.fail("the status never named the running quarnel profile");
        return false;
    }

    private static void stopAfterStop(TargetJvm target, Check check) throws Exception {
        File reports = new File(target.directory, "started");
        JvmRun start = target.quarnel("start", target.pid(), "--out", reports.getPath());
        if (!QuarnelClient.succeeded(start, "quarnel start", check)) return;
        says(target.quarnel("stop", target.pid()), Said.of("quarnel stop", target.pid(), reports), check);
        says(target.quarnel("stop", target.pid()), Said.of("a second quarnel stop", target.pid(), null), check);
    }

    /** The system's reason for a folder that cannot be made, not the exception's name alone. */
    private static void unwritable(TargetJvm target, Check check) throws Exception {
        File file = new File(target.directory, "a-file");
        Files.write(file.toPath(), new byte[0]);
        File readOnly = new File(target.directory, "read-only");
        Files.createDirectories(readOnly.toPath());
        readOnly.setWritable(false, false);
        // Root may write into a folder of mode 555: /sys is read-only for it as well.
        boolean root = "root".equals(System.getProperty("user.name"));
        File[] folders = {new File(file, "reports"), new File(root ? new File("/sys") : readOnly, "reports")};
        String[] cases = {"quarnel dump under a file", "quarnel dump into a read-only folder"};
        target.quarnel("start", target.pid());
        for (int i = 0; i < folders.length; i++) {
            JvmRun dump = target.quarnel("dump", target.pid(), "--out", folders[i].getPath());
            says(dump, Said.of(cases[i], target.pid(), folders[i]), check);
        }
        QuarnelClient.succeeded(target.quarnel("stop", target.pid()), "quarnel stop after the dumps", check);
    }

    /** The target ends during the profile: its exit's reports are told, with their page's path and status 3. */
    private static void endsDuringProfile(TargetJvm target, Check check) throws Exception {
        File out = new File(target.directory, "cut");
        ExecutorService background = Executors.newSingleThreadExecutor();
        try {
            Future<JvmRun> running = background.submit(() ->
                    target.quarnel("profile", target.pid(), "--duration", "60s", "--out", out.getPath()));
            if (!awaitProfile(target, check)) return;
            String pid = target.pid();
            JvmRun end = target.finish();
            if (Scenarios.ranCleanly(end, 0, check)) check.equal(AttachScenarios.output(0), end.stdout, "program output");
            JvmRun cut = running.get();
            Said said = Said.of("quarnel profile of a target that ends", pid, out);
            says(cut, said, check);
            File page = new File(out, "report.html");
            check.equal(page.getPath(), QuarnelClient.lastLine(cut), said.what + ": the last line of stdout");
            check.that(page.isFile(), said.what + ": no " + page);
        } finally {
            background.shutdownNow();
        }
    }

    /** The run's exit status, and its one line on stderr (or its last line on stdout) as the case says. */
    private static void says(JvmRun run, Said said, Check check) throws IOException {
        check.equal(said.status, run.status, said.what + ": the exit status (" + run.describe() + ")");
        String stream = (said.onStderr ? run.stderr : run.stdout).trim();
        if (said.onStderr && stream.indexOf('\n') >= 0) {
            check.fail(said.what + ": not one line on stderr:\n" + run.stderr);
            return;
        }
        String[] lines = stream.split("\n");
        String line = lines[lines.length - 1];
        check.that(said.line.matcher(line).find(), said.what + ": \"" + line + "\" is not " + said.line);
    }
}
