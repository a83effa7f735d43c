package qelt.trace.report;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;

import java.io.File;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

public class LeakSuspectsTest {
    @Rule
    public TemporaryFolder temporary = new TemporaryFolder();

    private static final long START = 1_700_000_000_000L;
    private static final long ABSENT = -1;

    /** One site's live objects per snapshot (ABSENT: not in it), and the share of them that is old. */
    private static final class Followed {
        final String method;
        final long[] objects;
        final boolean old;

        Followed(String method, boolean old, long... objects) {
            this.method = method;
            this.objects = objects;
            this.old = old;
        }
    }

    /** A series of snapshots a second apart, with every site in its type app.T. */
    private List<LeakSeries.Point> series(int snapshots, Followed... sites) throws Exception {
        List<File> folders = new ArrayList<>();
        for (int i = 0; i < snapshots; i++) {
            LeakFolders.Sites at = new LeakFolders.Sites();
            for (Followed site : sites) {
                long n = site.objects[i];
                if (n != ABSENT) at.site("app.T", site.method, n, site.old ? n / 2 : 0);
            }
            File folder = new File(temporary.getRoot(), String.format("snapshots/20240101-0000%02d", i));
            folder.mkdirs();
            folders.add(LeakFolders.write(folder, START + i * LeakFolders.SECOND, at, false));
        }
        assertEquals(folders, SnapshotSeries.of(temporary.getRoot()));
        return LeakSeries.read(folders);
    }

    private static List<String> innermost(List<LeakSuspect> suspects) {
        List<String> methods = new ArrayList<>();
        for (LeakSuspect suspect : suspects) methods.add(suspect.latest.stack.get(suspect.latest.stack.size() - 1));
        return methods;
    }

    @Test
    public void aSuspectGrowsInMostWindowsAndIsPartlyOld() throws Exception {
        List<LeakSeries.Point> points = series(6,
                new Followed("grows", true, 10, 20, 30, 40, 50, 60),
                new Followed("growsYoung", false, 10, 20, 30, 40, 50, 60),
                new Followed("wanders", true, 10, 30, 20, 40, 30, 50),
                new Followed("mostly", true, 10, 20, 30, 25, 40, 50),  // 4 of 5 windows
                new Followed("twoThirds", true, 10, 20, 30, 40, 35, 30),  // 3 of 5, and then down
                new Followed("late", true, ABSENT, ABSENT, ABSENT, 5, 100, 200),
                new Followed("tooLate", true, ABSENT, ABSENT, ABSENT, ABSENT, 100, 200),
                new Followed("vanishes", true, 10, 20, 30, 40, ABSENT, ABSENT),
                new Followed("emptyMiddle", true, 10, 20, ABSENT, 40, 50, 60));
        long oldAge = LeakSuspects.oldAge(points);
        assertEquals(LeakFolders.SECOND, oldAge);
        List<LeakSuspect> suspects = LeakSuspects.of(points, oldAge);
        // grows and emptyMiddle tie on bytes and objects: by stack.
        assertEquals(Arrays.asList("late", "emptyMiddle", "grows", "mostly"), innermost(suspects));
        LeakSuspect late = suspects.get(0);
        assertEquals(3, late.first);
        assertArrayEquals(new long[] {5, 100, 200}, late.objects);
        assertArrayEquals(new long[] {40, 800, 1600}, late.bytes);
        assertEquals(2, late.windows);
        LeakSuspect gap = suspects.get(1);
        assertArrayEquals(new long[] {10, 20, 0, 40, 50, 60}, gap.objects);
        assertEquals(4, gap.grew);
    }

    @Test
    public void equalGrowthGoesByStack() throws Exception {
        List<LeakSeries.Point> points = series(3,
                new Followed("b", true, 10, 20, 30),
                new Followed("a", true, 10, 20, 30),
                new Followed("c", true, 20, 30, 40));
        List<LeakSuspect> suspects = LeakSuspects.of(points, LeakSuspects.oldAge(points));
        assertEquals(Arrays.asList("a", "b", "c"), innermost(suspects));
    }

    @Test
    public void withoutAgesGrowthAloneDecides() throws Exception {
        List<File> folders = new ArrayList<>();
        for (int i = 0; i < 4; i++) {
            LeakFolders.Sites at = new LeakFolders.Sites().site("app.T", "young", 10 * (i + 1), 0);
            folders.add(LeakFolders.write(temporary.newFolder("s" + i), START + i * 1000, at, true));
        }
        List<LeakSeries.Point> points = LeakSeries.read(folders);
        assertEquals(-1, LeakSuspects.oldAge(points));
        assertEquals(Arrays.asList("young"), innermost(LeakSuspects.of(points, -1)));
    }

    @Test
    public void theOldAgeIsTheIntervalAmongTheRecordedAges() throws Exception {
        // Snapshots 65 s apart: the minute is the interval, the second too short, the hour too long.
        List<File> folders = new ArrayList<>();
        for (int i = 0; i < 3; i++) {
            LeakFolders.Sites at = new LeakFolders.Sites().site("app.T", "m", 1, 0);
            folders.add(LeakFolders.write(temporary.newFolder("s" + i), START + i * 65_000, at, false));
        }
        assertEquals(60_000, LeakSuspects.oldAge(LeakSeries.read(folders)));
    }
}
