package qelt.trace.report;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.util.LinkedHashMap;
import java.util.Map;

/**
 * Hand-made report folders for the leak tests: each site is one method
 * below the root of its type's tree, with its live objects (8 bytes each)
 * and how many of them are at least a second old. The ages file records
 * 1 s, 1 min and 1 h; a site's old objects are taken as at most a minute old.
 */
final class LeakFolders {
    private LeakFolders() {}

    static final long SECOND = 1000;

    /** Sites of one folder: type -> method -> {objects, old objects}. */
    static final class Sites {
        final Map<String, Map<String, long[]>> types = new LinkedHashMap<>();

        Sites site(String type, String method, long objects, long old) {
            types.computeIfAbsent(type, t -> new LinkedHashMap<>()).put(method, new long[] {objects, old});
            return this;
        }
    }

    /** Writes heap.txt, sites/, site-ages/ (unless withoutAges) and meta.properties with its time. */
    static File write(File folder, long millis, Sites sites, boolean withoutAges) throws IOException {
        StringBuilder heap = new StringBuilder();
        for (Map.Entry<String, Map<String, long[]>> type : sites.types.entrySet()) {
            long objects = 0;
            StringBuilder tree = new StringBuilder();
            StringBuilder ages = new StringBuilder();
            long old = 0;
            for (Map.Entry<String, long[]> site : type.getValue().entrySet()) {
                long n = site.getValue()[0], o = site.getValue()[1];
                objects += n;
                old += o;
                tree.append(site.getKey()).append(' ').append(n).append(' ').append(8 * n).append(' ').append(n)
                        .append(' ').append(8 * n).append("\n+\n-\n");
                ages.append(site.getKey()).append(aged(o, o)).append(aged(0, 0)).append(aged(0, 0)).append("\n+\n-\n");
            }
            heap.append(type.getKey()).append(' ').append(objects).append(' ').append(8 * objects).append('\n');
            String name = SiteFiles.fileName(type.getKey());
            write(new File(folder, "sites/" + name), "??? " + objects + " " + 8 * objects + " 0 0\n+\n" + tree + "-\n");
            if (!withoutAges) {
                write(new File(folder, "site-ages/" + name), "ages 1000 60000 3600000\n???" + aged(old, 0)
                        + aged(0, 0) + aged(0, 0) + "\n+\n" + ages + "-\n");
            }
        }
        write(new File(folder, "heap.txt"), heap.toString());
        write(new File(folder, RunInfo.FILE), "window.end.millis=" + millis + "\nend.millis=" + millis + "\n");
        return folder;
    }

    private static String aged(long total, long own) {
        return " " + total + " " + 8 * total + " " + own + " " + 8 * own;
    }

    static void write(File file, String text) throws IOException {
        file.getParentFile().mkdirs();
        try (FileOutputStream out = new FileOutputStream(file)) {
            out.write(AgentText.encode(text));
        }
    }
}
