package qelt.e2e;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.List;
import java.util.Map;

/**
 * Leak suspects on the real JVM: SlowLeak, with heap tracking and a
 * snapshot a second, keeps a few Sessions more every round beside Messages
 * that die at once and a cache of fixed size. The page, rendered at the
 * exit from the snapshots, names the Sessions' site (or the byte[] it
 * allocates with them) first, and no site of the churn or of the cache
 * among its suspects. Each type's ages file gives the interval among its
 * ages. A small young generation keeps collections frequent: a snapshot's
 * heap is the heap as the last collection left it.
 */
final class LeakingProgram {
    private LeakingProgram() {}

    private static final String PROGRAM = "qelt.examples.SlowLeak";
    private static final String LEAKING = PROGRAM + ".remember(";
    private static final String[] STEADY = {PROGRAM + ".burst(", PROGRAM + ".refresh("};
    private static final String[] STEADY_TYPES = {PROGRAM + "$Message", PROGRAM + "$CacheEntry"};

    static void run(Setup setup, Check check) throws Exception {
        JvmRun run = JvmRun.run(setup, new File(setup.work, "slow-leak"),
                JvmRun.agent(setup, "2,10,0", "-Dqelt.trace.interval=1", "-Xmx96m", "-Xmn8m"), PROGRAM, "8");
        if (!Scenarios.ranCleanly(run, 0, check)) return;
        File[] snapshots = run.report("snapshots").listFiles(File::isDirectory);
        check.that(snapshots != null && snapshots.length >= 5, "at least 5 snapshots in 8 s");
        File ages = run.report("site-ages/" + PROGRAM + "$Session.txt");
        String header = ages.isFile() ? Files.readAllLines(ages.toPath(), StandardCharsets.UTF_8).get(0) : "";
        check.equal("ages 1000 60000 3600000", header, "the ages asked for at the exit");
        @SuppressWarnings("unchecked")
        Map<String, Object> data = (Map<String, Object>) PageJson.ofPage(Scenarios.text(run, "report.html", check));
        if (data == null) {
            check.fail("report.html holds no data");
            return;
        }
        @SuppressWarnings("unchecked")
        Map<String, Object> leaks = (Map<String, Object>) data.get("leaks");
        @SuppressWarnings("unchecked")
        List<String> names = (List<String>) data.get("names");
        check.equal("series", leaks.get("mode"), "the leak view is drawn from the snapshots");
        @SuppressWarnings("unchecked")
        List<Map<String, Object>> suspects = (List<Map<String, Object>>) leaks.get("suspects");
        if (suspects.isEmpty()) {
            check.fail("no leak suspect");
            return;
        }
        check.that(innermost(suspects.get(0), names).startsWith(LEAKING),
                "the first suspect is allocated in " + LEAKING + " not " + describe(suspects.get(0), names));
        for (Map<String, Object> suspect : suspects) {
            String where = describe(suspect, names);
            for (String steady : STEADY) check.that(!where.contains(steady), "a steady site is a suspect: " + where);
            for (String type : STEADY_TYPES) check.that(!type.equals(suspect.get("type")), "suspect: " + where);
        }
    }

    private static String innermost(Map<String, Object> suspect, List<String> names) {
        List<?> stack = (List<?>) suspect.get("stack");
        return stack.isEmpty() ? "" : names.get(((Long) stack.get(stack.size() - 1)).intValue());
    }

    private static String describe(Map<String, Object> suspect, List<String> names) {
        StringBuilder text = new StringBuilder(String.valueOf(suspect.get("type"))).append(" at");
        for (Object frame : (List<?>) suspect.get("stack")) text.append(' ').append(names.get(((Long) frame).intValue()));
        return text.append(" +").append(suspect.get("growthBytes")).append(" bytes").toString();
    }
}
