package qelt.e2e;

import java.io.File;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * 0,10,1 on OwnClockProgram: each thread's CPU time in cpu.pb.gz is within
 * 10% of what its own clock told, and the page's threads table within 5%:
 * the samples carry the thread's own time, not the sampler's readings (a
 * thread that spun for a second shows about a tenth of it in cpu.txt).
 * Two threads of one name are compared as a pair.
 */
final class OwnClocks {
    private OwnClocks() {}

    static void run(Setup setup, Check check) throws Exception {
        JvmRun.Launch launch = new JvmRun.Launch(JvmRun.agent(setup, "0,10,1"), OwnClockProgram.class.getName());
        launch.classPath = System.getProperty("java.class.path");
        JvmRun run = JvmRun.start(setup, new File(setup.work, "run"), launch).finish(JvmRun.TIMEOUT_SECONDS);
        if (!Scenarios.ranCleanly(run, 0, check)) return;
        Map<String, List<Long>> told = told(run.stdout, check);
        check.that(run.report("threads-cpu.txt").isFile(), "no threads-cpu.txt beside cpu.txt");
        Map<String, List<Long>> page = pageTimes(Scenarios.text(run, "report.html", check), check);
        Map<String, Long> pprof = PprofTool.cpuByThread(run.directory, run.report("cpu.pb.gz"), check);
        for (Map.Entry<String, List<Long>> thread : told.entrySet()) {
            String name = thread.getKey();
            List<Long> clocks = thread.getValue();
            long sum = clocks.stream().mapToLong(Long::longValue).sum();
            if (pprof != null) {
                Long charged = pprof.get(name);
                check.that(charged != null && Math.abs(charged - sum) <= sum / 10, String.format(
                        "cpu.pb.gz gives %s %s ns of CPU, its clock %d ns", name, charged, sum));
            }
            List<Long> shown = page.getOrDefault(name, Collections.emptyList());
            List<Long> sorted = new ArrayList<>(clocks);
            Collections.sort(sorted);
            boolean close = shown.size() == sorted.size();
            for (int i = 0; close && i < sorted.size(); i++) close = Math.abs(shown.get(i) - sorted.get(i)) <= sorted.get(i) / 20;
            check.that(close, "the page gives " + name + " " + shown + " ns of CPU, its clock " + sorted);
            System.out.println("own clocks: " + name + " clock " + sorted + ", page " + shown + ", pprof "
                    + (pprof == null ? "not read" : pprof.get(name)));
        }
    }

    /** The program's lines "thread NAME cpu NANOS", by name. */
    private static Map<String, List<Long>> told(String stdout, Check check) {
        Map<String, List<Long>> told = new HashMap<>();
        for (String line : stdout.split("\n")) {
            String[] words = line.split(" ");
            if (words.length == 4 && words[0].equals("thread") && words[2].equals("cpu"))
                told.computeIfAbsent(words[1], name -> new ArrayList<>()).add(Long.parseLong(words[3]));
        }
        check.equal(OwnClockProgram.THREADS.length, told.values().stream().mapToInt(List::size).sum(),
                "threads that told their CPU time");
        check.that(stdout.endsWith("own clocks done\n"), "the program did not finish: " + stdout);
        return told;
    }

    /** The page's threads table data: each thread's CPU nanoseconds by name, smallest first. */
    private static Map<String, List<Long>> pageTimes(String html, Check check) {
        Map<String, List<Long>> times = new HashMap<>();
        @SuppressWarnings("unchecked")
        Map<String, Object> data = (Map<String, Object>) PageJson.ofPage(html);
        if (data == null) {
            check.fail("report.html holds no data");
            return times;
        }
        @SuppressWarnings("unchecked")
        List<Map<String, Object>> threads = (List<Map<String, Object>>) data.get("threads");
        for (Map<String, Object> thread : threads) {
            Object nanos = thread.get("cpuNanos");
            if (nanos instanceof Long)
                times.computeIfAbsent((String) thread.get("name"), name -> new ArrayList<>()).add((Long) nanos);
        }
        for (List<Long> values : times.values()) Collections.sort(values);
        return times;
    }
}
