package qelt.e2e;

import java.io.File;
import java.util.Arrays;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The heap histogram of a real program against the JVM's own: an H2
 * database (Debian's libh2-java) loads 20,000 rows; at exit heap.txt must
 * count exactly as many live rows as jcmd GC.class_histogram did as main
 * ended, with heap tracking alone and with every feature on.
 */
final class RealDatabase {
    private RealDatabase() {}

    static final String H2_JAR = "/usr/share/java/h2.jar";
    private static final int ROWS = 20_000;
    private static final Pattern LIVE = Pattern.compile("live " + Pattern.quote(DatabaseLoad.ROW_CLASS) + " (-?\\d+)");

    static void run(Setup setup, Check check) throws Exception {
        if (!new File(H2_JAR).isFile()) {
            check.fail("no " + H2_JAR + ": install Debian's libh2-java (.ci/run does)");
            return;
        }
        for (String options : Arrays.asList("2,10,0", "7,10,1")) once(setup, check, options);
    }

    private static void once(Setup setup, Check check, String options) throws Exception {
        String which = options + ": ";
        JvmRun.Launch launch = new JvmRun.Launch(JvmRun.agent(setup, options), DatabaseLoad.class.getName(),
                Integer.toString(ROWS));
        launch.classPath = System.getProperty("java.class.path") + File.pathSeparator + H2_JAR;
        JvmRun run = JvmRun.start(setup, new File(setup.work, "run-" + options.replace(',', '_')), launch)
                .finish(JvmRun.TIMEOUT_SECONDS);
        if (!Crashes.ranCleanly(run, 0)) {
            check.fail(which + "did not end cleanly: " + run.describe());
            return;
        }
        check.that(run.stdout.contains("rows " + ROWS + "\n"), which + "the rows were not all loaded: " + run.stdout);
        Matcher live = LIVE.matcher(run.stdout);
        if (!live.find() || Long.parseLong(live.group(1)) < ROWS) {
            check.fail(which + "jcmd gave no count of live rows: " + run.stdout);
            return;
        }
        HeapReport heap = HeapReport.parse(JvmRun.read(run.report("heap.txt")));
        check.addAll(heap.problems);
        check.equal(Long.parseLong(live.group(1)), heap.count(DatabaseLoad.ROW_CLASS),
                which + "live " + DatabaseLoad.ROW_CLASS + " in heap.txt against jcmd");
    }
}
