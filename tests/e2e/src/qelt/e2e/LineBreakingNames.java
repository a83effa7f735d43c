package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.zip.GZIPInputStream;

/**
 * Threads and classes whose names hold line feeds, a tab, "|" and 300 bytes
 * (qelt.examples.LineBreakingNames), with 3,10,1: the text reports keep one
 * line a name, the names' control characters escaped ("\n", "\t"); every
 * thread and type keeps its samples, objects and tree under its own name;
 * sites/ gives "Col\tA" and "Col_A" a file each, and the 300-byte type one
 * that a file system can hold; the page shows the true names.
 */
final class LineBreakingNames {
    private LineBreakingNames() {}

    private static final String MAIN = "qelt.examples.LineBreakingNames";
    private static final String FORGED = "req-42\nThread|forged|1\nend children";
    private static final String[] THREADS = {FORGED, "tab\there", "pool|1", "long-" + "x".repeat(295)};
    private static final String[] TYPES = {
        "qelt.examples.Odd\nType", "Col\tA", "Col_A", "qelt.examples." + "L".repeat(286),
    };
    private static final long[] OBJECTS = {3000, 2000, 1000, 1500};
    private static final Set<String> LINE_TAGS =
            new HashSet<>(Arrays.asList("AllMethods", "Thread", "Method", "CallTree"));

    static void run(Setup setup, Check check) throws Exception {
        JvmRun run = JvmRun.run(setup, new File(setup.work, "run"),
                JvmRun.agent(setup, "3,10,1", "-Dqelt.trace.listClasses=true"), MAIN);
        if (!Scenarios.ranCleanly(run, 0, check)) return;
        check.that(run.stdout.contains("line-breaking names done"), "the program did not finish: " + run.stdout);
        checkCpuText(Scenarios.text(run, "cpu.txt", check), check);
        checkHeap(run, check);
        long treeSamples = checkPage(Scenarios.text(run, "report.html", check), check);
        check.equal(treeSamples, CollapsedStacks.total(run.report("cpu.collapsed"), check), "samples in cpu.collapsed");
        checkProfile(run.report("cpu.pb.gz"), THREADS, check);
        checkProfile(run.report("heap.pb.gz"), TYPES, check);
        List<String> classes = Arrays.asList(Scenarios.text(run, "classes.txt", check).split("\n"));
        for (String type : TYPES) {
            check.that(classes.contains(escaped(type)), "classes.txt does not list " + escaped(type));
        }
    }

    /** As the agent writes a name: these names hold no backslash, so only their control characters change. */
    private static String escaped(String name) {
        return name.replace("\n", "\\n").replace("\t", "\\t");
    }

    /** Every line of a kind the format has, and one thread line a thread. */
    private static void checkCpuText(String cpu, Check check) {
        Map<String, Integer> threadLines = new HashMap<>();
        List<String> strange = new ArrayList<>();
        for (String line : cpu.split("\n")) {
            if (line.equals("begin children") || line.equals("end children")) continue;
            String tag = line.substring(0, Math.max(0, line.indexOf('|')));
            int last = line.lastIndexOf('|');
            if (!LINE_TAGS.contains(tag) || tag.equals("Thread") && last <= 6) strange.add(line);
            else if (tag.equals("Thread")) threadLines.merge(line.substring(7, last), 1, Integer::sum);
        }
        check.that(strange.isEmpty(), strange.size() + " lines of cpu.txt of no kind it has, as "
                + strange.subList(0, Math.min(3, strange.size())));
        for (String thread : THREADS) {
            check.equal(1, threadLines.get(escaped(thread)), "thread lines of " + escaped(thread) + " in cpu.txt");
        }
        check.that(!threadLines.containsKey("forged"), "cpu.txt has a thread line of a thread named forged");
    }

    private static void checkHeap(JvmRun run, Check check) throws IOException {
        HeapReport heap = HeapReport.parse(Scenarios.text(run, "heap.txt", check));
        check.addAll(heap.problems);
        String[] listed = run.report("sites").list();
        List<String> files = new ArrayList<>(Arrays.asList(listed == null ? new String[0] : listed));
        for (String file : files) {
            check.that(file.getBytes(StandardCharsets.UTF_8).length <= 255, "a site file name over 255 bytes: " + file);
        }
        for (int i = 0; i < TYPES.length; i++) {
            String type = escaped(TYPES[i]);
            check.equal(OBJECTS[i], heap.count(type), "live objects of " + type + " in heap.txt");
            // The type's own tree: all its objects, all but the maker from its get(), called by makeAll.
            int trees = 0;
            for (String file : files) {
                SiteReport sites = SiteReport.parse(JvmRun.read(new File(run.report("sites"), file)));
                long made = sites.ownCount(type + ".get(", MAIN + ".main(", MAIN + ".makeAll(");
                if (made == 0) continue;
                trees++;
                check.addAll(sites.problems);
                check.equal(OBJECTS[i] - 1, made, "objects made by " + type + ".get in " + file);
                check.equal(OBJECTS[i], sites.root.total, "objects in " + file);
            }
            check.equal(1, trees, "site files holding the tree of " + type);
        }
    }

    /** The profile's strings hold each true name, as pprof reads them (UTF-8), none cut at a line feed. */
    private static void checkProfile(File profile, String[] names, Check check) throws IOException {
        if (!profile.isFile()) {
            check.fail("no " + profile);
            return;
        }
        byte[] bytes;
        try (InputStream in = new GZIPInputStream(Files.newInputStream(profile.toPath()))) {
            bytes = in.readAllBytes();
        }
        String strings = new String(bytes, StandardCharsets.UTF_8);
        for (String name : names) {
            check.that(strings.contains(name), profile.getName() + " does not name " + escaped(name));
        }
    }

    /** The page's checks; its tree samples. */
    @SuppressWarnings("unchecked")
    private static long checkPage(String html, Check check) {
        Map<String, Object> data = (Map<String, Object>) PageJson.ofPage(html);
        if (data == null) {
            check.fail("report.html holds no data");
            return -1;
        }
        Map<String, Object> summary = (Map<String, Object>) data.get("summary");
        check.equal(summary.get("countedSamples"), summary.get("treeSamples"), "the page's counted and tree samples");
        List<String> names = new ArrayList<>();
        for (Map<String, Object> thread : (List<Map<String, Object>>) data.get("threads")) {
            String name = (String) thread.get("name");
            names.add(name);
            if (!Arrays.asList(THREADS).contains(name)) continue;
            check.that((Long) thread.get("samples") > 0, "no samples for " + name);
            check.equal(thread.get("samples"), thread.get("treeSamples"), "samples and tree samples of " + name);
        }
        for (String thread : THREADS) check.that(names.contains(thread), "the page lists no thread " + escaped(thread));
        for (String forged : new String[] {"forged", "forged|1", "end children"})
            check.that(!names.contains(forged), "the page lists a thread " + forged);
        Map<String, Object> heap = (Map<String, Object>) data.get("heap");
        for (int i = 0; i < TYPES.length; i++) {
            boolean listed = false;
            for (List<Object> row : (List<List<Object>>) heap.get("rows")) {
                if (!row.get(0).equals(TYPES[i])) continue;
                listed = true;
                check.equal(OBJECTS[i], row.get(1), "the page's objects of " + escaped(TYPES[i]));
                check.that((Long) row.get(3) >= 0, "the page has no site tree for " + escaped(TYPES[i]));
            }
            check.that(listed, "the page lists no type " + escaped(TYPES[i]));
        }
        return (Long) summary.get("treeSamples");
    }
}
