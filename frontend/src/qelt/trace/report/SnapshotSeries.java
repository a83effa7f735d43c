package qelt.trace.report;

import java.io.File;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The snapshots of one profile, oldest first: the folders of OUT/snapshots/
 * named after the local time each was taken, yyyyMMdd-HHmmss, with -2, -3
 * and so on where a second held more than one. Given the snapshots folder
 * itself, its folders are the series; given the profile's folder, those of
 * its snapshots/.
 */
public final class SnapshotSeries {
    private SnapshotSeries() {}

    public static final String FOLDER = "snapshots";

    private static final Pattern NAME = Pattern.compile("(\\d{8}-\\d{6})(?:-([1-9]\\d{0,8}))?");

    /** True when the name has the form of a snapshot folder's. */
    public static boolean isSnapshotName(String name) {
        return NAME.matcher(name).matches();
    }

    /** The snapshot folders of a profile's folder or of its snapshots folder; none when it has none. */
    public static List<File> of(File folder) {
        File inside = new File(folder, FOLDER);
        return oldestFirst(inside.isDirectory() ? inside : folder);
    }

    /** The folders of parent named as snapshots, by stamp and then by number. */
    public static List<File> oldestFirst(File parent) {
        List<File> snapshots = new ArrayList<>();
        File[] files = parent.listFiles();
        if (files == null) return snapshots;
        for (File file : files) {
            if (file.isDirectory() && isSnapshotName(file.getName())) snapshots.add(file);
        }
        snapshots.sort(Comparator.comparing((File folder) -> named(folder).group(1))
                .thenComparingInt(folder -> number(named(folder))));
        return snapshots;
    }

    /** The stamp's number in parent's names: 1 for the stamp alone, n for stamp-n, 0 for a name of another form. */
    public static int number(String name) {
        Matcher matched = NAME.matcher(name);
        return matched.matches() ? number(matched) : 0;
    }

    /** The stamp of a snapshot's name, or null for a name of another form. */
    public static String stamp(String name) {
        Matcher matched = NAME.matcher(name);
        return matched.matches() ? matched.group(1) : null;
    }

    private static Matcher named(File folder) {
        Matcher name = NAME.matcher(folder.getName());
        name.matches();
        return name;
    }

    private static int number(Matcher name) {
        return name.group(2) == null ? 1 : Integer.parseInt(name.group(2));
    }
}
