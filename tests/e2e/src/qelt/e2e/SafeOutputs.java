package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.text.SimpleDateFormat;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Date;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import java.util.zip.GZIPInputStream;

/**
 * What a root JVM writes is written safely: a link planted where a report
 * goes, by a second local user, is refused and never followed; the reports
 * are the owner's alone (0600 in 0700 folders) unless qelt.trace.mode says
 * otherwise; quarnel report refuses a link as report.html; quarnel profile
 * never takes a default folder someone made before it.
 */
final class SafeOutputs {
    private SafeOutputs() {}

    static final String SHARES = "qelt.examples.Shares";
    private static final byte[] SECRET = "root's secret\n".getBytes(StandardCharsets.UTF_8);

    static void run(Setup setup, Check check) throws Exception {
        File work = setup.work;
        Files.createDirectories(work.toPath());
        Cleanup.empty(work);
        File rootOnly = privateFolder(new File(work, "root-only"));
        File secret = new File(rootOnly, "secret");
        Files.write(secret.toPath(), SECRET);
        Files.setPosixFilePermissions(secret.toPath(), PosixFilePermissions.fromString("rw-------"));
        // Like /tmp: anyone may make things here.
        File shared = new File(work, "shared");
        Files.createDirectories(shared.toPath());
        Files.setPosixFilePermissions(shared.toPath(), PosixFilePermissions.fromString("rwxrwxrwx"));
        try (LocalUser user = LocalUser.create("safe-writes", "planting as another user")) {
            plantedLinks(setup, check, user, shared, rootOnly);
            guessedDefaultFolder(setup, check, user, shared);
        }
        permissions(setup, check);
        reportThroughALink(setup, check, rootOnly);
        check.that(Arrays.equals(SECRET, Files.readAllBytes(secret.toPath())), "root's secret file was written");
        check.equal("rw-------", permissions(secret.toPath()), "the mode of root's secret file");
    }

    /** Links in the folder the root JVM writes, and a link as the folder itself. */
    private static void plantedLinks(Setup setup, Check check, LocalUser user, File shared, File rootOnly)
            throws Exception {
        File planted = new File(shared, "planted");
        File dangling = new File(rootOnly, "made-through-a-link");
        File linkedFolder = new File(shared, "linked-out");
        plant(user, "mkdir", planted.getPath());
        plant(user, "ln", "-s", new File(rootOnly, "secret").getPath(), new File(planted, "cpu.txt").getPath());
        plant(user, "ln", "-s", dangling.getPath(), new File(planted, "heap.txt").getPath());
        plant(user, "ln", "-s", rootOnly.getPath(), linkedFolder.getPath());
        List<String> before = names(rootOnly);

        JvmRun run = sharesRun(setup, new File(setup.work, "planted-run"), planted, "2,10,1");
        if (Scenarios.ranCleanly(run, 0, check)) {
            for (String name : new String[] {"cpu.txt", "heap.txt"}) {
                File link = new File(planted, name);
                check.that(run.stderr.contains(link + " is a symbolic link"), "the link " + link + " was not told:\n"
                        + run.stderr);
                check.that(Files.isSymbolicLink(link.toPath()), link + " is no longer the link planted");
            }
            check.that(new File(planted, "report.html").isFile(), "no report.html beside the planted links");
        }
        check.that(!dangling.exists(), "the root JVM made " + dangling + " through a dangling link");

        JvmRun intoLink = sharesRun(setup, new File(setup.work, "linked-run"), linkedFolder, "0,10,1");
        if (Scenarios.ranCleanly(intoLink, 0, check)) {
            check.that(intoLink.stderr.contains(linkedFolder + " is a symbolic link"),
                    "the link as the folder was not told:\n" + intoLink.stderr);
        }
        check.equal(before, names(rootOnly), "what the folder behind the links holds");
        noTemporaryFiles(planted, check);
    }

    /**
     * Folders named as quarnel profile names its default one, made before it
     * for the next seconds, one a link: none is written, and the profile goes
     * to a folder of its own, root's alone.
     */
    private static void guessedDefaultFolder(Setup setup, Check check, LocalUser user, File shared)
            throws Exception {
        try (TargetJvm target = TargetJvm.start(setup, new File(setup.work, "target"), new ArrayList<>())) {
            target.awaitFile("ready");
            SimpleDateFormat format = new SimpleDateFormat("yyyyMMdd-HHmmss");
            List<File> guessed = new ArrayList<>();
            long now = System.currentTimeMillis();
            for (int second = 0; second < 20; second++) {
                File folder = new File(shared, "quarnel-" + target.pid() + "-" + format.format(new Date(now + second * 1000L)));
                if (second % 2 == 0) plant(user, "mkdir", "-m", "777", folder.getPath());
                else plant(user, "ln", "-s", new File(shared, "elsewhere-" + second).getPath(), folder.getPath());
                guessed.add(folder);
            }
            JvmRun profile = target.client.runIn(shared, "profile", target.pid(), "--duration", "1s");
            if (QuarnelClient.succeeded(profile, "quarnel profile into a guessed folder", check)) {
                File page = new File(QuarnelClient.lastLine(profile));
                File folder = page.getParentFile();
                check.that(page.isFile(), "no " + page);
                check.that(!guessed.contains(folder), "quarnel profile wrote into the planted " + folder);
                check.equal("rwx------", permissions(folder.toPath()), "the mode of the profile's folder " + folder);
            }
            for (File folder : guessed) {
                boolean link = Files.isSymbolicLink(folder.toPath());
                check.that(link ? !Files.exists(folder.toPath()) : folder.list().length == 0,
                        "the planted " + folder + " was written");
            }
            target.finish();
        }
    }

    /** Every folder a root JVM makes is 0700 and every file 0600; 640 when asked; a bad mode told. */
    private static void permissions(Setup setup, Check check) throws Exception {
        Object[][] cases = {
            // property, file mode, folder mode, told
            {null, "rw-------", "rwx------", null},
            {"640", "rw-r-----", "rwxr-x---", null},
            {"755", "rw-------", "rwx------", "qelt.trace.mode=755 is not an octal mode"},
        };
        for (Object[] c : cases) {
            File run = new File(setup.work, "mode-" + c[0]);
            File out = new File(run, "made/reports");
            List<String> extra = new ArrayList<>(JvmRun.agent(setup, "2,10,1", "-Dqelt.trace.out=" + out,
                    "-Dqelt.trace.interval=1"));
            if (c[0] != null) extra.add("-Dqelt.trace.mode=" + c[0]);
            JvmRun.Launch launch = new JvmRun.Launch(extra, SHARES, "2500");
            JvmRun done = JvmRun.start(setup, run, launch).finish(JvmRun.TIMEOUT_SECONDS);
            if (!Scenarios.ranCleanly(done, 0, check)) continue;
            if (c[3] != null) {
                check.that(done.stderr.contains((String) c[3]), "mode " + c[0] + " was not told:\n" + done.stderr);
            }
            check.that(new File(out, "sites").isDirectory() && new File(out, "snapshots").isDirectory(),
                    "no sites/ or snapshots/ in " + out);
            try (Stream<Path> paths = Files.walk(new File(run, "made").toPath())) {
                for (Path path : paths.collect(Collectors.toList())) {
                    boolean folder = Files.isDirectory(path, LinkOption.NOFOLLOW_LINKS);
                    check.equal(folder ? c[2] : c[1], permissions(path), "mode " + c[0] + ": " + path);
                }
            }
        }
    }

    /** quarnel report with report.html a dangling link: one line, and nothing made through it. */
    private static void reportThroughALink(Setup setup, Check check, File rootOnly) throws Exception {
        File folder = new File(setup.work, "mode-null/made/reports");
        File target = new File(rootOnly, "page-through-a-link.html");
        File page = new File(folder, "report.html");
        Files.deleteIfExists(page.toPath());
        Files.createSymbolicLink(page.toPath(), target.toPath());
        JvmRun report = new QuarnelClient(setup, new File(setup.work, "report-client")).run("report",
                folder.getPath());
        QuarnelClient.refused(report, "quarnel report with a dangling report.html", "report.html", check);
        check.that(!target.exists(), "quarnel report wrote the page through the link, to " + target);
        check.that(Files.isSymbolicLink(page.toPath()), page + " is no longer the link");
    }

    static JvmRun sharesRun(Setup setup, File directory, File out, String options) throws Exception {
        return JvmRun.run(setup, directory, JvmRun.agent(setup, options, "-Dqelt.trace.out=" + out), SHARES, "500");
    }

    private static void plant(LocalUser user, String... command) throws IOException, InterruptedException {
        int status = user != null ? user.run(command) : LocalUser.command(Arrays.asList(command));
        if (status != 0) throw new IOException(String.join(" ", command) + " failed with status " + status);
    }

    private static File privateFolder(File folder) throws IOException {
        Files.createDirectories(folder.toPath());
        Files.setPosixFilePermissions(folder.toPath(), PosixFilePermissions.fromString("rwx------"));
        return folder;
    }

    static String permissions(Path path) throws IOException {
        return PosixFilePermissions.toString(Files.getPosixFilePermissions(path, LinkOption.NOFOLLOW_LINKS));
    }

    static List<String> names(File folder) throws IOException {
        try (Stream<Path> files = Files.list(folder.toPath())) {
            return files.map(path -> path.getFileName().toString()).sorted().collect(Collectors.toList());
        }
    }

    /** No file being written is left behind. */
    static void noTemporaryFiles(File folder, Check check) throws IOException {
        try (Stream<Path> paths = Files.walk(folder.toPath())) {
            List<Path> left = paths.filter(path -> path.getFileName().toString().startsWith(".quarnel-"))
                    .collect(Collectors.toList());
            check.that(left.isEmpty(), "files being written were left: " + left);
        }
    }

    /**
     * A full disk: a small tmpfs holds the reports of a first run; filled
     * almost full, a second run's reports, into a folder beside, do not fit.
     * The first run's are as they were; of the second's each file is whole or
     * missing, none half written, and none being written is left.
     */
    static void fullDisk(Setup setup, Check check) throws Exception {
        File work = setup.work;
        Files.createDirectories(work.toPath());
        File disk = new File(work, "disk");
        LocalUser.command(Arrays.asList("umount", disk.getPath()));
        Cleanup.empty(work);
        Files.createDirectories(disk.toPath());
        int mounted = LocalUser.command(Arrays.asList("mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", disk.getPath()));
        if (mounted != 0) {
            System.out.println("full-disk: mount -t tmpfs is not allowed here (status " + mounted + "): not run");
            return;
        }
        try {
            File earlier = new File(disk, "earlier");
            JvmRun first = sharesRun(setup, new File(work, "first"), earlier, "0,10,1");
            if (!Scenarios.ranCleanly(first, 0, check)) return;
            Map<String, byte[]> earlierFiles = contents(earlier);
            check.that(earlierFiles.containsKey("report.html"), "the first run wrote no report.html: " + first.stderr);
            // Room for cpu.txt and the small reports, not for the page.
            fill(new File(disk, "filler"), disk.getUsableSpace() - 64 * 1024);
            File later = new File(disk, "later");
            JvmRun second = sharesRun(setup, new File(work, "second"), later, "0,10,1");
            if (!Scenarios.ranCleanly(second, 0, check)) return;
            check.that(second.stderr.contains("No space left on device"), "the second run did not run out of room:\n"
                    + second.stderr);
            for (Map.Entry<String, byte[]> file : contents(later).entrySet()) {
                String half = halfWritten(file.getKey(), file.getValue());
                check.that(half == null, file.getKey() + " is half written: " + half);
            }
            noTemporaryFiles(later, check);
            Map<String, byte[]> earlierAfter = contents(earlier);
            check.equal(earlierFiles.keySet(), earlierAfter.keySet(), "the first run's files after the second");
            for (Map.Entry<String, byte[]> file : earlierFiles.entrySet()) {
                check.that(Arrays.equals(file.getValue(), earlierAfter.get(file.getKey())),
                        "the first run's " + file.getKey() + " changed");
            }
            profileOntoAFullDisk(setup, check, disk);
        } finally {
            LocalUser.command(Arrays.asList("umount", disk.getPath()));
        }
    }

    /**
     * quarnel profile whose reports cannot be written where asked, the disk
     * being full: the profile it started is not left running; its reports go
     * into a new folder in the client's, and the line says so.
     */
    private static void profileOntoAFullDisk(Setup setup, Check check, File disk) throws Exception {
        fill(new File(disk, "filler-2"), disk.getUsableSpace() + 1024 * 1024);
        File asked = new File(disk, "profile");
        try (TargetJvm target = TargetJvm.start(setup, new File(setup.work, "target"), new ArrayList<>())) {
            target.awaitFile("ready");
            File client = new File(setup.work, "client");
            Files.createDirectories(client.toPath());
            JvmRun profile = target.client.runIn(client, "profile", target.pid(), "--duration", "1s", "--out",
                    asked.getPath());
            QuarnelClient.refused(profile, "quarnel profile onto a full disk", "profiling is stopped", check);
            File page = new File(QuarnelClient.lastLine(profile));
            check.that(page.isFile() && page.getParentFile().getParentFile().equals(client),
                    "the reports of the profile onto a full disk are not in a folder of the client's: " + profile.stdout);
            JvmRun status = target.quarnel("status", target.pid());
            if (QuarnelClient.succeeded(status, "quarnel status after the profile onto a full disk", check)) {
                check.that(status.stdout.contains("stopped"), "the target is not stopped: " + status.stdout);
            }
            Scenarios.ranCleanly(target.finish(), 0, check);
        }
    }

    private static void fill(File file, long bytes) throws IOException {
        byte[] block = new byte[64 * 1024];
        try (java.io.OutputStream out = Files.newOutputStream(file.toPath())) {
            for (long left = bytes; left > 0; left -= block.length) {
                out.write(block, 0, (int) Math.min(block.length, left));
            }
        } catch (IOException full) {
            // Full already: all the better.
        }
    }

    /** Null for a whole file of its kind; else what is wrong. */
    static String halfWritten(String name, byte[] bytes) throws IOException {
        // A report with nothing to say is empty (heap.txt without heap tracking); these never are.
        boolean neverEmpty = name.endsWith(".gz") || name.endsWith(".html") || name.equals("meta.properties");
        if (bytes.length == 0) return neverEmpty ? "empty" : null;
        if (name.endsWith(".gz")) {
            try (InputStream in = new GZIPInputStream(new java.io.ByteArrayInputStream(bytes))) {
                in.readAllBytes();
                return null;
            } catch (IOException cut) {
                return "not a whole gzip file: " + cut;
            }
        }
        String text = new String(bytes, StandardCharsets.ISO_8859_1);
        if (name.endsWith(".html")) return text.trim().endsWith("</html>") ? null : "no </html> at its end";
        if (name.equals(".quarnel.lock")) return null;
        return text.endsWith("\n") ? null : "no line end at its end";
    }

    /** Every file under the folder and its bytes, by its path inside it. */
    static Map<String, byte[]> contents(File folder) throws IOException {
        Map<String, byte[]> files = new HashMap<>();
        try (Stream<Path> paths = Files.walk(folder.toPath())) {
            for (Path path : paths.collect(Collectors.toList())) {
                if (Files.isRegularFile(path, LinkOption.NOFOLLOW_LINKS)) {
                    files.put(folder.toPath().relativize(path).toString(), Files.readAllBytes(path));
                }
            }
        }
        return files;
    }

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
                JvmRun.agent(setup, "0,10,1", "-Dqelt.trace.out=" + out), SHARES, "6000"));
        String firstPid = Long.toString(first.process.pid());
        File lock = new File(out, ".quarnel.lock");
        long deadline = System.nanoTime() + 60_000_000_000L;
        while (!(lock.isFile() && JvmRun.read(lock).trim().equals(firstPid)) && System.nanoTime() < deadline) {
            Thread.sleep(20);
        }
        JvmRun.Started started = JvmRun.start(setup, new File(work, "second"), new JvmRun.Launch(
                JvmRun.agent(setup, "0,10,1", "-Dqelt.trace.out=" + out), SHARES, "500"));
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
        java.util.Properties properties = new java.util.Properties();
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
                    check.equal("rwx------", permissions(folder), "the mode of " + folder);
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
