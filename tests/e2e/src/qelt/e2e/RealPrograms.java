package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.stream.Stream;
import java.util.zip.ZipEntry;
import java.util.zip.ZipInputStream;

/**
 * CPU sampling of a real program under 0,10,1: javac compiling a module of the JDK's own sources.
 * Stack walks by signal must give whole traces: a thread's call tree keeps its samples.
 */
final class RealPrograms {
    private RealPrograms() {}

    /** The exit status of a scenario that cannot run here; ctest counts it as skipped. */
    static final int SKIPPED = 77;

    /** The tree compiled on every JDK: JDK 17's, where the openjdk-17-source package puts it. */
    private static final File SOURCES = new File("/usr/lib/jvm/java-17-openjdk-amd64/lib/src.zip");
    private static final String MODULE = "java.xml";
    private static final String JAVAC = "jdk.compiler/com.sun.tools.javac.Main";
    private static final String MAIN = "com.sun.tools.javac.Main.main(";

    static void javacTree(Setup setup, Check check) throws Exception {
        File home = new File(setup.java).getCanonicalFile().getParentFile().getParentFile();
        if (!new File(home, "bin/javac").canExecute()) skip("the JDK at " + home + " has no javac");
        if (!SOURCES.isFile()) skip("no JDK 17 sources at " + SOURCES + " (package openjdk-17-source)");
        File sources = new File(setup.work, "src");
        unzipModule(sources.toPath());
        JvmRun plain = compile(setup, "plain", Collections.emptyList());
        if (!Scenarios.ranCleanly(plain, 0, check)) return;
        JvmRun sampled = compile(setup, "sampled", JvmRun.agent(setup, "0,10,1"));
        if (!Scenarios.ranCleanly(sampled, 0, check)) return;
        check.that(sameFiles(new File(plain.directory, "out"), new File(sampled.directory, "out")),
                "the classes written with the agent differ from those written without");
        CpuReport cpu = CpuReport.parse(Scenarios.text(sampled, "cpu.txt", check));
        check.addAll(cpu.problems);
        CpuReport.ThreadBlock main = cpu.thread("main");
        check.that(main != null && main.root != null, "no call tree for main");
        if (main == null || main.root == null) return;
        long samples = 0;
        for (CpuReport.Bill bill : main.bills.values()) samples += bill.direct;
        long inTree = main.root.method.startsWith(MAIN) ? main.root.count : 0;
        check.that(samples >= 1000, "too few samples of main: " + samples);
        check.that(inTree * 100 >= samples * 99,
                "main's call tree holds " + inTree + " of its " + samples + " samples (root " + main.root.method + ")");
        long javac = 0;
        for (CpuReport.Bill bill : main.bills.values()) if (bill.method.startsWith("com.sun.tools.javac.")) javac += bill.direct;
        check.that(javac * 4 >= samples, "javac's own methods run in only " + javac + " of main's " + samples + " samples");
        System.out.println("javac: main samples " + samples + ", in its tree " + inTree + "; " + walkStats(sampled));
    }

    private static JvmRun compile(Setup setup, String name, List<String> agent) throws IOException, InterruptedException {
        List<String> options = new java.util.ArrayList<>(agent);
        Map<String, String> environment = agent.isEmpty() ? Collections.emptyMap()
                : Collections.singletonMap("QUARNEL_HOST_STATS", "1");
        String sources = new File(setup.work, "src").getAbsolutePath();
        return JvmRun.run(setup, new File(setup.work, name), environment, options, "-m", JAVAC, "-nowarn",
                "-XDignore.symbol.file", "--module-source-path", sources, "-m", MODULE, "-d", "out");
    }

    private static void skip(String why) {
        System.out.println("skipped: " + why);
        System.exit(SKIPPED);
    }

    private static void unzipModule(Path target) throws IOException {
        Cleanup.empty(target.toFile());
        try (ZipInputStream zip = new ZipInputStream(Files.newInputStream(SOURCES.toPath()))) {
            for (ZipEntry entry; (entry = zip.getNextEntry()) != null;) {
                if (entry.isDirectory() || !entry.getName().startsWith(MODULE + "/")) continue;
                Path file = target.resolve(entry.getName()).normalize();
                if (!file.startsWith(target)) continue;
                Files.createDirectories(file.getParent());
                Files.copy(zip, file);
            }
        }
    }

    private static boolean sameFiles(File a, File b) throws IOException {
        Map<String, byte[]> left = contents(a.toPath()), right = contents(b.toPath());
        if (left.isEmpty() || !left.keySet().equals(right.keySet())) return false;
        for (Map.Entry<String, byte[]> entry : left.entrySet())
            if (!Arrays.equals(entry.getValue(), right.get(entry.getKey()))) return false;
        return true;
    }

    private static Map<String, byte[]> contents(Path root) throws IOException {
        Map<String, byte[]> files = new TreeMap<>();
        if (!Files.isDirectory(root)) return files;
        try (Stream<Path> walk = Files.walk(root)) {
            for (Path file : (Iterable<Path>) walk.filter(Files::isRegularFile)::iterator)
                files.put(root.relativize(file).toString(), Files.readAllBytes(file));
        }
        return files;
    }

    static String walkStats(JvmRun run) {
        for (String line : run.stderr.split("\n")) if (line.startsWith("Quarnel host:")) return line;
        return "no host statistics";
    }
}
