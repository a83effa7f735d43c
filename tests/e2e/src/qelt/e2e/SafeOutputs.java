package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.text.SimpleDateFormat;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Date;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;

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
}
