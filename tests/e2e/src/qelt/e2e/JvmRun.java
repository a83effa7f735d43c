package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;

/** One run of an example program on a JVM, with or without the agent, in a directory of its own. */
final class JvmRun {
    private static final long TIMEOUT_SECONDS = 180;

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
        Files.createDirectories(directory.toPath());
        Cleanup.empty(directory);
        List<String> command = new ArrayList<>();
        command.add(setup.java);
        command.addAll(jvmOptions);
        command.add("-cp");
        command.add(setup.examples);
        command.add(mainClass);
        command.addAll(Arrays.asList(args));
        File out = new File(directory, "stdout.log"), err = new File(directory, "stderr.log");
        ProcessBuilder builder = new ProcessBuilder(command).directory(directory)
                .redirectOutput(out).redirectError(err);
        long start = System.nanoTime();
        Process process = builder.start();
        if (!process.waitFor(TIMEOUT_SECONDS, TimeUnit.SECONDS)) {
            process.destroyForcibly().waitFor();
            throw new IOException("timed out after " + TIMEOUT_SECONDS + " s: " + String.join(" ", command));
        }
        long millis = (System.nanoTime() - start) / 1_000_000L;
        return new JvmRun(process.exitValue(), read(out), read(err), directory, millis);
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
