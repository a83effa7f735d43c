package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;

/**
 * A second local user, made for a test with useradd and removed after: what
 * it plants, and the JVMs it runs, are another user's than root's. Only root
 * can make one; elsewhere there is none, and the test says what it skips.
 */
final class LocalUser implements AutoCloseable {
    private static final long COMMAND_SECONDS = 60;

    final String name;
    final int uid, gid;

    private LocalUser(String name, int uid, int gid) {
        this.name = name;
        this.uid = uid;
        this.gid = gid;
    }

    static boolean root() {
        return "0".equals(System.getProperty("qelt.e2e.uid", uid("self")));
    }

    /** A new user, or null (said on stdout, with what is skipped) where none can be made. */
    static LocalUser create(String scenario, String skipped) throws IOException, InterruptedException {
        if (!root()) {
            System.out.println(scenario + ": not root, so no second user: " + skipped + " is not run");
            return null;
        }
        String name = "qe2e" + ProcessHandle.current().pid();
        int status = -1;
        // Another test's useradd may hold the lock of /etc/passwd for a moment.
        for (int i = 0; i < 10 && status != 0; i++) {
            if (i > 0) Thread.sleep(500);
            status = command(Arrays.asList("useradd", "--no-create-home", "--user-group", "--shell", "/bin/sh", name));
        }
        if (status != 0) {
            System.out.println(scenario + ": useradd " + name + " failed (" + status + "): " + skipped + " is not run");
            return null;
        }
        String[] ids = output(Arrays.asList("id", "-u", name)).trim().split("\\s+");
        String[] groups = output(Arrays.asList("id", "-g", name)).trim().split("\\s+");
        return new LocalUser(name, Integer.parseInt(ids[0]), Integer.parseInt(groups[0]));
    }

    /** The words that run a command as this user, as exec would: the pid stays the command's. */
    List<String> runAs() {
        return new ArrayList<>(Arrays.asList("setpriv", "--reuid=" + uid, "--regid=" + gid, "--clear-groups", "--"));
    }

    /** Runs a command as this user; its exit status. */
    int run(String... words) throws IOException, InterruptedException {
        List<String> command = runAs();
        command.addAll(Arrays.asList(words));
        return command(command);
    }

    /** Gives the file to this user. */
    void own(Path path) throws IOException {
        Files.setAttribute(path, "unix:uid", uid, java.nio.file.LinkOption.NOFOLLOW_LINKS);
        Files.setAttribute(path, "unix:gid", gid, java.nio.file.LinkOption.NOFOLLOW_LINKS);
    }

    @Override
    public void close() throws IOException {
        try {
            int status = command(Arrays.asList("userdel", name));
            if (status != 0) System.out.println("userdel " + name + " failed with status " + status);
        } catch (InterruptedException interrupted) {
            Thread.currentThread().interrupt();
        }
    }

    static int command(List<String> command) throws IOException, InterruptedException {
        Process process = new ProcessBuilder(command).redirectErrorStream(true)
                .redirectOutput(ProcessBuilder.Redirect.DISCARD).start();
        if (!process.waitFor(COMMAND_SECONDS, TimeUnit.SECONDS)) {
            process.destroyForcibly().waitFor();
            throw new IOException("timed out: " + String.join(" ", command));
        }
        return process.exitValue();
    }

    private static String output(List<String> command) throws IOException, InterruptedException {
        Process process = new ProcessBuilder(command).redirectErrorStream(true).start();
        byte[] out = process.getInputStream().readAllBytes();
        if (!process.waitFor(COMMAND_SECONDS, TimeUnit.SECONDS)) process.destroyForcibly().waitFor();
        return new String(out, StandardCharsets.UTF_8);
    }

    private static String uid(String process) {
        try {
            for (String line : Files.readAllLines(new File("/proc/" + process + "/status").toPath())) {
                if (line.startsWith("Uid:")) return line.substring(4).trim().split("\\s+")[1];
            }
        } catch (IOException unreadable) {
            // Taken as no root.
        }
        return "?";
    }
}
