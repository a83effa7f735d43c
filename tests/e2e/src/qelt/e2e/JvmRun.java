package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;

/** One run of an example program on a JVM, with or without the agent, in a directory of its own. */
final class JvmRun {
    static final long TIMEOUT_SECONDS = 180;

    final int status;
    final String stdout;
    final String stderr;
    final File directory;
    final long millis;

    private JvmRun(int status, String stdout, String stderr, File directory, long millis) {
        this.status = status;
        this.stdout = stdout;
        this.stderr = stderr;
        this.directory = directory;
        this.millis = millis;
    }

    /** Runs java [jvmOptions] -cp examples mainClass [args] in directory, which is emptied first. */
    static JvmRun run(Setup setup, File directory, List<String> jvmOptions, String mainClass, String... args)
            throws IOException, InterruptedException {
        return run(setup, directory, Collections.emptyMap(), jvmOptions, mainClass, args);
    }

    /** As above, with these variables added to the JVM's environment. */
    static JvmRun run(Setup setup, File directory, Map<String, String> environment, List<String> jvmOptions,
            String mainClass, String... args) throws IOException, InterruptedException {
        Launch launch = new Launch(jvmOptions, mainClass, args);
        launch.environment.putAll(environment);
        return start(setup, directory, launch).finish(TIMEOUT_SECONDS);
    }

    /** A JVM that had to be killed: it ran on far beyond its time, hung or nearly so. */
    static final class TimedOut extends IOException {
        private static final long serialVersionUID = 1L;

        TimedOut(String message) {
            super(message);
        }
    }

    /** What to start: options, class path, main class and arguments, and environment variables to add. */
    static final class Launch {
        final List<String> jvmOptions;
        final String mainClass;
        final List<String> args;
        String classPath;
        final Map<String, String> environment = new HashMap<>();
        /** The words before java, to run it as another user (setpriv ...), or none. */
        final List<String> runAs = new ArrayList<>();

        Launch(List<String> jvmOptions, String mainClass, String... args) {
            this.jvmOptions = jvmOptions;
            this.mainClass = mainClass;
            this.args = Arrays.asList(args);
        }
    }

    /** A JVM that runs, its output going to files in its directory. */
    static final class Started {
        final Process process;
        private final List<String> command;
        private final File directory, out, err;
        private final long start;

        private Started(Process process, List<String> command, File directory, File out, File err, long start) {
            this.process = process;
            this.command = command;
            this.directory = directory;
            this.out = out;
            this.err = err;
            this.start = start;
        }

        /**
         * Waits for the end; a JVM still running after the timeout is killed, and that is an error,
         * with the JVM's native stacks kept beside its output first.
         */
        JvmRun finish(long timeoutSeconds) throws IOException, InterruptedException {
            if (!process.waitFor(timeoutSeconds, TimeUnit.SECONDS)) {
                String stacks = NativeStacks.save(process.pid(), new File(directory, "native-stacks.txt"));
                process.destroyForcibly().waitFor();
                throw new TimedOut("timed out after " + timeoutSeconds + " s (" + stacks + "): "
                        + String.join(" ", command));
            }
            long millis = (System.nanoTime() - start) / 1_000_000L;
            return new JvmRun(process.exitValue(), read(out), read(err), directory, millis);
        }
    }

    /** Starts the JVM in directory, which is emptied first. */
    static Started start(Setup setup, File directory, Launch launch) throws IOException {
        Files.createDirectories(directory.toPath());
        Cleanup.empty(directory);
        List<String> command = new ArrayList<>(launch.runAs);
        command.add(setup.java);
        command.addAll(launch.jvmOptions);
        command.add("-cp");
        command.add(launch.classPath != null ? launch.classPath : setup.examples);
        command.add(launch.mainClass);
        command.addAll(launch.args);
        return startCommand(directory, command, launch.environment);
    }

    /** Starts this command (a JVM, or a JDK tool that is one) in directory, as it is. */
    static Started startCommand(File directory, List<String> command, Map<String, String> environment)
            throws IOException {
        File out = new File(directory, "stdout.log"), err = new File(directory, "stderr.log");
        ProcessBuilder builder = new ProcessBuilder(command).directory(directory)
                .redirectOutput(out).redirectError(err);
        builder.environment().putAll(environment);
        long start = System.nanoTime();
        return new Started(builder.start(), command, directory, out, err, start);
    }

    /** The options that load the agent with these settings and write the reports into the run's directory. */
    static List<String> agent(Setup setup, String options, String... properties) {
        List<String> jvmOptions = new ArrayList<>();
        jvmOptions.add("-agentpath:" + setup.agent + "=" + options);
        jvmOptions.add("-Dqelt.trace.out=reports");
        jvmOptions.addAll(Arrays.asList(properties));
        return jvmOptions;
    }

    File report(String name) {
        return new File(new File(directory, "reports"), name);
    }

    String describe() {
        return "exit status " + status + "\n--- stdout\n" + stdout + "--- stderr\n" + stderr;
    }

    static String read(File file) throws IOException {
        return new String(Files.readAllBytes(file.toPath()), StandardCharsets.ISO_8859_1);
    }
}
