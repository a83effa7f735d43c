package qelt.trace;

import java.io.File;
import java.io.IOException;
import java.nio.file.FileVisitResult;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.SimpleFileVisitor;
import java.nio.file.attribute.BasicFileAttributes;
import java.time.Instant;
import java.time.ZoneId;
import java.time.format.DateTimeFormatter;
import java.util.ArrayList;
import java.util.List;
import qelt.trace.report.SafeFiles;
import qelt.trace.report.SnapshotSeries;

/**
 * The folders of OUT/snapshots/, one a snapshot, named after the local time
 * it was taken, yyyyMMdd-HHmmss, with -2, -3 and so on where that name is
 * taken; and the pruning that keeps the newest of them. Only folders whose
 * names have that form are ever removed: whatever else stands there is
 * left alone.
 */
final class SnapshotFolders {
    private SnapshotFolders() {}

    static final String FOLDER = SnapshotSeries.FOLDER;
    /** Names tried for one second's stamp; more snapshots in a second than this is a fault. */
    private static final int MOST_PER_STAMP = 1000;

    /** The stamp of a snapshot taken at this time. */
    static String stamp(long millis) {
        return DateTimeFormatter.ofPattern("yyyyMMdd-HHmmss").withZone(ZoneId.systemDefault())
                .format(Instant.ofEpochMilli(millis));
    }

    /**
     * Makes the folder of a snapshot taken at this time in parent, which is
     * made if need be. Its number is above every number of its stamp in
     * parent, so that a name freed by pruning is never taken again: the
     * names keep the order of the snapshots.
     */
    static File create(File parent, long millis) throws IOException {
        SafeFiles.folder(parent);
        String stamp = stamp(millis);
        int first = highestNumber(parent, stamp) + 1;
        for (int n = first; n < first + MOST_PER_STAMP; n++) {
            File folder = new File(parent, n == 1 ? stamp : stamp + "-" + n);
            // mkdir is the test and the taking in one: of two writers only one gets a name.
            if (SafeFiles.newFolder(folder)) return folder;
        }
        throw new IOException("no free name for a snapshot of " + stamp + " in " + parent);
    }

    /** The highest number of a name of this stamp in parent, folder or not (1 for the stamp alone); 0 for none. */
    private static int highestNumber(File parent, String stamp) {
        int highest = 0;
        String[] names = parent.list();
        if (names == null) return highest;
        for (String name : names) {
            if (stamp.equals(SnapshotSeries.stamp(name))) highest = Math.max(highest, SnapshotSeries.number(name));
        }
        return highest;
    }

    /**
     * Removes the oldest snapshot folders of parent beyond the newest keep,
     * oldest by name; returns those that could not be removed.
     */
    static List<File> prune(File parent, int keep) {
        List<File> snapshots = SnapshotSeries.oldestFirst(parent);
        List<File> left = new ArrayList<>();
        for (File folder : snapshots.subList(0, Math.max(0, snapshots.size() - keep))) {
            try {
                removeTree(folder.toPath());
            } catch (IOException | RuntimeException failure) {
                left.add(folder);
            }
        }
        return left;
    }

    /** The folder and all in it; a link is removed, never followed. */
    private static void removeTree(Path root) throws IOException {
        Files.walkFileTree(root, new SimpleFileVisitor<Path>() {
            @Override
            public FileVisitResult visitFile(Path file, BasicFileAttributes attributes) throws IOException {
                Files.delete(file);
                return FileVisitResult.CONTINUE;
            }

            @Override
            public FileVisitResult postVisitDirectory(Path folder, IOException failure) throws IOException {
                if (failure != null) throw failure;
                Files.delete(folder);
                return FileVisitResult.CONTINUE;
            }
        });
    }
}
