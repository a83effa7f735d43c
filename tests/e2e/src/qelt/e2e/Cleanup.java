package qelt.e2e;

import java.io.File;
import java.nio.file.Files;

/** Empties a run's directory, so nothing of an earlier run is taken for this one's, or removes it. */
final class Cleanup {
    private Cleanup() {}

    static void empty(File directory) {
        File[] entries = directory.listFiles();
        if (entries == null) return;
        for (File entry : entries) {
            // A link is removed, never followed: what it points at is no part of the run.
            if (entry.isDirectory() && !Files.isSymbolicLink(entry.toPath())) empty(entry);
            entry.delete();
        }
    }

    static void remove(File directory) {
        empty(directory);
        directory.delete();
    }
}
