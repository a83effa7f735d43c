package qelt.trace;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.text.SimpleDateFormat;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Date;
import java.util.List;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;
import qelt.trace.report.SnapshotSeries;

public class SnapshotFoldersTest {
    private static final long TAKEN = 1766376000123L;

    @Rule
    public TemporaryFolder temporary = new TemporaryFolder();

    @Test
    public void aSnapshotIsNamedAfterItsLocalTimeWithANumberWhereThatIsTaken() throws IOException {
        File parent = new File(temporary.getRoot(), "out/snapshots");
        String stamp = new SimpleDateFormat("yyyyMMdd-HHmmss").format(new Date(TAKEN));
        List<String> names = new ArrayList<>();
        for (int i = 0; i < 3; i++) names.add(SnapshotFolders.create(parent, TAKEN).getName());
        // A file, not a folder, holds the next name: it is passed over, not removed.
        assertTrue(new File(parent, stamp + "-4").createNewFile());
        names.add(SnapshotFolders.create(parent, TAKEN).getName());
        assertEquals(Arrays.asList(stamp, stamp + "-2", stamp + "-3", stamp + "-5"), names);
        assertTrue(new File(parent, stamp + "-5").isDirectory());
        assertTrue(new File(parent, stamp + "-4").isFile());
    }

    @Test
    public void aNameFreedByPruningIsNotTakenAgain() throws IOException {
        File parent = temporary.newFolder("snapshots");
        for (int i = 0; i < 3; i++) SnapshotFolders.create(parent, TAKEN);
        SnapshotFolders.prune(parent, 1);
        File newest = SnapshotFolders.create(parent, TAKEN);
        SnapshotFolders.prune(parent, 1);
        assertEquals(Arrays.asList(newest), SnapshotSeries.oldestFirst(parent));
        assertTrue(newest.getName(), newest.getName().endsWith("-4"));
    }

    @Test
    public void pruningRemovesTheOldestSnapshotFoldersAndNothingElse() throws IOException {
        File parent = temporary.newFolder("snapshots");
        // Oldest first: 20241231-235959, 20250101-000000, then -2, -3 and -10 of that second.
        String[] folders = {"20250101-000000-10", "20241231-235959", "20250101-000000", "20250101-000000-2",
            "20250101-000000-3", "notes", "20250101-000000-x", "2025-01-01", "20250101-000000-0"};
        for (String name : folders) assertTrue(name, new File(parent, name).mkdir());
        assertTrue(new File(parent, "20990101-000000").createNewFile()); // named like one, but a file
        // What a link in a removed snapshot points at is not the snapshot's.
        File outside = temporary.newFolder("outside");
        assertTrue(new File(outside, "kept.txt").createNewFile());
        Files.createSymbolicLink(new File(parent, "20241231-235959/link").toPath(), outside.toPath());
        assertTrue(new File(parent, "20250101-000000/cpu.txt").createNewFile());

        List<File> left = SnapshotFolders.prune(parent, 2);

        assertEquals(new ArrayList<File>(), left);
        String[] remaining = parent.list();
        Arrays.sort(remaining);
        assertEquals(Arrays.asList("2025-01-01", "20250101-000000-0", "20250101-000000-10", "20250101-000000-3",
                "20250101-000000-x", "20990101-000000", "notes"), Arrays.asList(remaining));
        assertTrue(new File(outside, "kept.txt").isFile());
    }

    @Test
    public void fewerSnapshotsThanKeptAreAllKept() throws IOException {
        File parent = temporary.newFolder("snapshots");
        for (String name : new String[] {"20250101-000000", "20250101-000001"}) new File(parent, name).mkdir();
        SnapshotFolders.prune(parent, 60);
        assertEquals(2, parent.list().length);
        assertEquals(0, SnapshotFolders.prune(new File(parent, "absent"), 1).size());
    }
}
