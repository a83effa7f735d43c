package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * The build's quarnel command, bin/quarnel beside the agent's lib folder (as the script finds the
 * agent), run on the JDK under test; each run has a folder of its own for its output.
 */
final class QuarnelClient {
    static final long TIMEOUT_SECONDS = 120;

    private final File script;
    private final File jdkBin;
    private final File directory;
    private final Map<String, String> environment = new HashMap<>();
    private final AtomicInteger runs = new AtomicInteger();

    QuarnelClient(Setup setup, File directory) throws IOException {
        File agent = new File(setup.agent).getAbsoluteFile();
        this.script = new File(agent.getParentFile().getParentFile(), "bin/quarnel");
        this.directory = directory;
        File jdkHome = new File(setup.java).getCanonicalFile().getParentFile().getParentFile();
        jdkBin = new File(jdkHome, "bin");
        environment.put("JAVA_HOME", jdkHome.getPath());
        environment.put("PATH", new File(jdkHome, "bin") + File.pathSeparator + System.getenv("PATH"));
    }

    /** A tool of the JDK under test (jstack, jcmd). */
    File jdkTool(String name) {
        return new File(jdkBin, name);
    }

    /** Runs quarnel with these arguments; a client that does not end in time is a hang. */
    JvmRun run(String... args) throws IOException, InterruptedException {
        if (!script.canExecute()) throw new IOException("there is no quarnel command at " + script);
        File runDirectory = new File(directory, String.format("quarnel-%02d-%s", runs.incrementAndGet(), args[0]));
        Files.createDirectories(runDirectory.toPath());
        Cleanup.empty(runDirectory);
        List<String> command = new ArrayList<>();
        command.add(script.getPath());
        command.addAll(Arrays.asList(args));
        return JvmRun.startCommand(runDirectory, command, environment).finish(TIMEOUT_SECONDS);
    }

    /**
     * Runs quarnel as run does, on a terminal of its own (script's), so that it shows what it shows a
     * user at a terminal: the progress line, redrawn after carriage returns.
     */
    JvmRun runOnTerminal(String... args) throws IOException, InterruptedException {
        if (!script.canExecute()) throw new IOException("there is no quarnel command at " + script);
        File runDirectory = new File(directory, String.format("quarnel-%02d-%s", runs.incrementAndGet(), args[0]));
        Files.createDirectories(runDirectory.toPath());
        Cleanup.empty(runDirectory);
        StringBuilder line = new StringBuilder(quoted(script.getPath()));
        for (String arg : args) line.append(' ').append(quoted(arg));
        List<String> command = Arrays.asList("script", "-qec", line.toString(), "/dev/null");
        return JvmRun.startCommand(runDirectory, command, environment).finish(TIMEOUT_SECONDS);
    }

    private static String quoted(String word) {
        return "'" + word.replace("'", "'\\''") + "'";
    }

    /** Runs quarnel in this folder as it is, not emptied: its working folder is part of the test. */
    JvmRun runIn(File workingFolder, String... args) throws IOException, InterruptedException {
        File output = new File(directory, String.format("quarnel-%02d-%s", runs.incrementAndGet(), args[0]));
        Files.createDirectories(output.toPath());
        Cleanup.empty(output);
        List<String> command = new ArrayList<>();
        command.add("sh");
        command.add("-c");
        // The output goes to output/, as startCommand has it; the client works in workingFolder.
        command.add("cd \"$0\" && exec \"$@\"");
        command.add(workingFolder.getPath());
        command.add(script.getPath());
        command.addAll(Arrays.asList(args));
        return JvmRun.startCommand(output, command, environment).finish(TIMEOUT_SECONDS);
    }

    /** True for exit status 0; anything else is a failed check that shows the run. */
    static boolean succeeded(JvmRun run, String what, Check check) {
        if (run.status == 0) return true;
        check.fail(what + " failed: " + run.describe());
        return false;
    }

    /** Exit status 1 and one line on stderr, which names what was wrong. */
    static void refused(JvmRun run, String what, String named, Check check) {
        check.equal(1, run.status, what + ": the exit status");
        String stderr = run.stderr.trim();
        boolean oneLine = !stderr.isEmpty() && stderr.indexOf('\n') < 0;
        check.that(oneLine, what + ": not one line on stderr:\n" + run.stderr);
        if (oneLine) check.that(stderr.contains(named), what + ": the message does not name " + named + ": " + stderr);
    }

    /** The last line of standard output. */
    static String lastLine(JvmRun run) {
        String[] lines = run.stdout.trim().split("\n");
        return lines[lines.length - 1];
    }
}
