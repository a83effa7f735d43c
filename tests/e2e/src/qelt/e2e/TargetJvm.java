package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.util.Collections;
import java.util.List;

/**
 * The example AttachTarget, running as a service would while the test sends it quarnel commands. It is
 * steered by files in its run directory: it writes "ready" and "kept", the test writes "keep" and
 * "finish". A hang of the target or of a command keeps the target's native stacks.
 */
final class TargetJvm implements AutoCloseable {
    static final String MAIN = "qelt.examples.AttachTarget";
    private static final long WAIT_SECONDS = 120;
    private static final long POLL_MILLIS = 20;

    final File directory;
    final QuarnelClient client;
    private final JvmRun.Started started;

    private TargetJvm(File directory, JvmRun.Started started, QuarnelClient client) {
        this.directory = directory;
        this.started = started;
        this.client = client;
    }

    static TargetJvm start(Setup setup, File folder, List<String> jvmOptions) throws IOException {
        return start(setup, folder, jvmOptions, MAIN, null, Collections.emptyList());
    }

    /** Another program steered the same way, from this class path (null: the examples). */
    static TargetJvm start(Setup setup, File folder, List<String> jvmOptions, String main, String classPath)
            throws IOException {
        return start(setup, folder, jvmOptions, main, classPath, Collections.emptyList());
    }

    /** As above, run as another user with runAs (setpriv ...) before java; its folder is that user's then. */
    static TargetJvm start(Setup setup, File folder, List<String> jvmOptions, List<String> runAs)
            throws IOException {
        return start(setup, folder, jvmOptions, MAIN, null, runAs);
    }

    private static TargetJvm start(Setup setup, File folder, List<String> jvmOptions, String main, String classPath,
            List<String> runAs) throws IOException {
        File directory = folder.getAbsoluteFile();
        JvmRun.Launch launch = new JvmRun.Launch(jvmOptions, main, directory.getAbsolutePath());
        launch.classPath = classPath;
        launch.runAs.addAll(runAs);
        JvmRun.Started started = JvmRun.start(setup, directory, launch);
        return new TargetJvm(directory, started, new QuarnelClient(setup, directory));
    }

    /** Another program as the target, steered as it sees fit; it runs in the folder. */
    static TargetJvm start(Setup setup, File folder, JvmRun.Launch launch) throws IOException {
        File directory = folder.getAbsoluteFile();
        JvmRun.Started started = JvmRun.start(setup, directory, launch);
        return new TargetJvm(directory, started, new QuarnelClient(setup, directory));
    }

    String pid() {
        return Long.toString(started.process.pid());
    }

    boolean running() {
        return started.process.isAlive();
    }

    /** What the target wrote into the file, once it is there. */
    String awaitFile(String name) throws IOException, InterruptedException {
        File file = new File(directory, name);
        long deadline = System.nanoTime() + WAIT_SECONDS * 1_000_000_000L;
        while (!file.exists()) {
            if (!started.process.isAlive())
                throw new IOException("the target ended before it wrote " + name + ": "
                        + started.finish(0).describe());
            if (System.nanoTime() > deadline) throw hang("it wrote no " + name + " in " + WAIT_SECONDS + " s");
            Thread.sleep(POLL_MILLIS);
        }
        return JvmRun.read(file);
    }

    void tell(String name) throws IOException {
        if (!new File(directory, name).createNewFile()) throw new IOException(name + " was there already");
    }

    /** Runs quarnel with these arguments; the target's stacks are kept if it does not end. */
    JvmRun quarnel(String... args) throws IOException, InterruptedException {
        return whileAlive(() -> client.run(args), "quarnel " + String.join(" ", args));
    }

    /** As quarnel, on a terminal of the client's own (QuarnelClient.runOnTerminal). */
    JvmRun quarnelOnTerminal(String... args) throws IOException, InterruptedException {
        return whileAlive(() -> client.runOnTerminal(args), "quarnel " + String.join(" ", args));
    }

    /** Runs a JDK tool (jcmd) in a folder of the target's, as quarnel above. */
    JvmRun tool(String name, List<String> command) throws IOException, InterruptedException {
        File folder = new File(directory, name);
        Files.createDirectories(folder.toPath());
        return whileAlive(() -> JvmRun.startCommand(folder, command, Collections.emptyMap())
                .finish(QuarnelClient.TIMEOUT_SECONDS), String.join(" ", command));
    }

    private interface Command {
        JvmRun run() throws IOException, InterruptedException;
    }

    private JvmRun whileAlive(Command command, String what) throws IOException, InterruptedException {
        try {
            return command.run();
        } catch (JvmRun.TimedOut timedOut) {
            throw hang(what + ": " + timedOut.getMessage());
        }
    }

    /** The target's standard error so far. */
    String stderr() throws IOException {
        return JvmRun.read(new File(directory, "stderr.log"));
    }

    /** Tells the target to finish and waits for its end. */
    JvmRun finish() throws IOException, InterruptedException {
        tell("finish");
        return started.finish(JvmRun.TIMEOUT_SECONDS);
    }

    private JvmRun.TimedOut hang(String what) throws InterruptedException {
        return new JvmRun.TimedOut("the target hung: " + what + " (" + keepStacks() + ")");
    }

    /** The target's native stacks and its Java stacks, kept beside its output; says where they are. */
    String keepStacks() throws InterruptedException {
        return NativeStacks.save(started.process.pid(), new File(directory, "target-native-stacks.txt"));
    }

    /** A target that a failed step left running is killed. */
    @Override
    public void close() {
        if (!started.process.isAlive()) return;
        try {
            started.process.destroyForcibly().waitFor();
        } catch (InterruptedException interrupted) {
            Thread.currentThread().interrupt();
        }
    }
}
