package qelt.e2e;

import java.io.ByteArrayInputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.Map;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import java.util.zip.GZIPInputStream;

/**
 * A full disk, a small tmpfs: reports that do not fit leave no half-written
 * file and none being written, the earlier reports as they were; a profile
 * whose reports cannot be written where asked does not run on.
 */
final class FullDisk {
    private FullDisk() {}

    /**
     * A full disk: a small tmpfs holds the reports of a first run; filled
     * almost full, a second run's reports, into a folder beside, do not fit.
     * The first run's are as they were; of the second's each file is whole or
     * missing, none half written, and none being written is left.
     */
    static void run(Setup setup, Check check) throws Exception {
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
            JvmRun first = SafeOutputs.sharesRun(setup, new File(work, "first"), earlier, "0,10,1");
            if (!Scenarios.ranCleanly(first, 0, check)) return;
            Map<String, byte[]> earlierFiles = contents(earlier);
            check.that(earlierFiles.containsKey("report.html"), "the first run wrote no report.html: " + first.stderr);
            // Room for cpu.txt and the small reports, not for the page.
            fill(new File(disk, "filler"), disk.getUsableSpace() - 64 * 1024);
            File later = new File(disk, "later");
            JvmRun second = SafeOutputs.sharesRun(setup, new File(work, "second"), later, "0,10,1");
            if (!Scenarios.ranCleanly(second, 0, check)) return;
            check.that(second.stderr.contains("No space left on device"), "the second run did not run out of room:\n"
                    + second.stderr);
            for (Map.Entry<String, byte[]> file : contents(later).entrySet()) {
                String half = halfWritten(file.getKey(), file.getValue());
                check.that(half == null, file.getKey() + " is half written: " + half);
            }
            SafeOutputs.noTemporaryFiles(later, check);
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
        try (OutputStream out = Files.newOutputStream(file.toPath())) {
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
            try (InputStream in = new GZIPInputStream(new ByteArrayInputStream(bytes))) {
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
}
