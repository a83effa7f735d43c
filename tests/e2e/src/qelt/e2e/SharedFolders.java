package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.Properties;

/**
 * A folder that more than one may write: two JVMs given one folder, and a
 * root client profiling a JVM of another user.
 */
final class SharedFolders {
    private SharedFolders() {}

    /**
     * Two JVMs with one folder: the second finds it held by the first, says
     * so, and writes beside it; each folder holds its own JVM's reports, and
     * both render.
     */
    static void twoWriters(Setup setup, Check check) throws Exception {
        File work = setup.work;
        Files.createDirectories(work.toPath());
        Cleanup.empty(work);
        File out = new File(work, "one-folder");
        JvmRun.Started first = JvmRun.start(setup, new File(work, "first"), new JvmRun.Launch(
                JvmRun.agent(setup, "0,10,1", "-Dqelt.trace.out=" + out), SafeOutputs.SHARES, "6000"));
        String firstPid = Long.toString(first.process.pid());
        File lock = new File(out, ".quarnel.lock");
        long deadline = System.nanoTime() + 60_000_000_000L;
        while (!(lock.isFile() && JvmRun.read(lock).trim().equals(firstPid)) && System.nanoTime() < deadline) {
            Thread.sleep(20);
        }
        JvmRun.Started started = JvmRun.start(setup, new File(work, "second"), new JvmRun.Launch(
                JvmRun.agent(setup, "0,10,1", "-Dqelt.trace.out=" + out), SafeOutputs.SHARES, "500"));
        String secondPid = Long.toString(started.process.pid());
        JvmRun second = started.finish(JvmRun.TIMEOUT_SECONDS);
        JvmRun firstRun = first.finish(JvmRun.TIMEOUT_SECONDS);
        if (!Scenarios.ranCleanly(second, 0, check) || !Scenarios.ranCleanly(firstRun, 0, check)) return;
        File beside = new File(out.getPath() + "-" + secondPid);
        check.that(second.stderr.contains(out + " is written by the JVM " + firstPid)
                && second.stderr.contains("writes its reports beside it, into " + beside),
                "the second JVM did not say it writes beside the first:\n" + second.stderr);
        check.that(second.stderr.contains("reports written to " + beside + " (beside " + out + ", which the JVM "
                + firstPid + " writes)"), "the second JVM's reports written line does not say where:\n" + second.stderr);
        check.that(firstRun.stderr.contains("reports written to " + out + "\n"), "the first JVM did not write "
                + out + ":\n" + firstRun.stderr);
        check.equal(firstPid, metaPid(out), "the pid in " + out + "/meta.properties");
        check.equal(secondPid, metaPid(beside), "the pid in " + beside + "/meta.properties");
        QuarnelClient client = new QuarnelClient(setup, new File(work, "client"));
        for (File folder : new File[] {out, beside}) {
            QuarnelClient.succeeded(client.run("report", folder.getPath()), "quarnel report " + folder, check);
        }
    }

    private static String metaPid(File folder) throws IOException {
        File meta = new File(folder, "meta.properties");
        if (!meta.isFile()) return "no meta.properties";
        Properties properties = new Properties();
        try (InputStream in = Files.newInputStream(meta.toPath())) {
            properties.load(in);
        }
        return properties.getProperty("pid", "no pid");
    }

    /**
     * Root profiles a JVM of another user: the folder the client makes is
     * that user's, so the target writes its reports there. A folder that user
     * cannot write is refused before anything starts, and the target is left
     * as it was: stopped, its status naming no such folder.
     */
    static void otherUsersJvm(Setup setup, Check check) throws Exception {
        File work = setup.work;
        Files.createDirectories(work.toPath());
        Cleanup.empty(work);
        try (LocalUser user = LocalUser.create("profile-other-user", "profiling another user's JVM")) {
            if (user == null) return;
            File home = new File(work, "target");
            Files.createDirectories(home.toPath());
            user.own(home.toPath());
            File rootFolder = new File(work, "root-client");
            Files.createDirectories(rootFolder.toPath());
            Files.setPosixFilePermissions(rootFolder.toPath(), PosixFilePermissions.fromString("rwxr-xr-x"));
            try (TargetJvm target = TargetJvm.start(setup, home, new ArrayList<>(), user.runAs())) {
                target.awaitFile("ready");
                JvmRun profile = target.client.runIn(rootFolder, "profile", target.pid(), "--duration", "2s");
                File page = null;
                if (QuarnelClient.succeeded(profile, "quarnel profile of " + user.name + "'s JVM", check)) {
                    page = new File(QuarnelClient.lastLine(profile));
                    check.that(page.isFile(), "no " + page);
                    Path folder = page.getParentFile().toPath();
                    check.equal(user.uid, Files.getAttribute(folder, "unix:uid"), "the owner of " + folder);
                    check.equal("rwx------", SafeOutputs.permissions(folder), "the mode of " + folder);
                    if (page.isFile()) {
                        check.equal(user.uid, Files.getAttribute(page.toPath(), "unix:uid"), "the owner of " + page);
                    }
                }
                JvmRun refused = target.client.runIn(rootFolder, "profile", target.pid(), "--duration", "1s", "--out",
                        rootFolder.getPath());
                QuarnelClient.refused(refused, "quarnel profile into a folder " + user.name + " cannot write",
                        "cannot write into " + rootFolder, check);
                JvmRun status = target.quarnel("status", target.pid());
                if (QuarnelClient.succeeded(status, "quarnel status after the refused profile", check)) {
                    check.that(status.stdout.contains("stopped"), "the target is not stopped: " + status.stdout);
                    check.that(!status.stdout.contains(rootFolder + ","), "the status names the refused folder: "
                            + status.stdout);
                }
                JvmRun run = target.finish();
                Scenarios.ranCleanly(run, 0, check);
            }
        }
    }
}
