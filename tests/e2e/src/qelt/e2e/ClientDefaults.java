package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.io.StringReader;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Properties;

/**
 * What the client does to a running service unless asked otherwise: a start that tracks the heap
 * samples it at 512 KiB (--heap-sampling 0: every allocation), which the progress line says, and so
 * does quarnel run; the end of a profile, a dump and a stop force no full collection unless --collect
 * asks for one, and the reports say how the heap was counted. The collections are read from jstat's
 * count of full collections around each command.
 */
final class ClientDefaults {
    private ClientDefaults() {}

    private static final String UNCOLLECTED = "the counts are the heap as the last collection left it";
    private static final String ANY = "any";

    /**
     * quarnel profile PID --duration 2s --options 2,10,1, then: more options; heap.sampling in
     * meta.properties; the progress line's heap; full collections ("any": the start's,
     * with every allocation, which retires the threads' allocation buffers); collected.
     */
    private static final Object[][] PROFILES = {
        {new String[] {}, "524288", "heap: sampled every 512 KiB", "0", false},
        {new String[] {"--collect"}, "524288", "heap: sampled every 512 KiB", "1", true},
        {new String[] {"--heap-sampling", "0"}, "none", "heap: every allocation", ANY, false},
        {new String[] {"--heap-sampling", "64k"}, "65536", "heap: sampled every 64 KiB", "0", false},
    };

    static void run(Setup setup, Check check) throws Exception {
        programRun(setup, check);
        try (TargetJvm target = TargetJvm.start(setup, new File(setup.work, "run"), Collections.emptyList())) {
            target.awaitFile("ready");
            File jstat = target.client.jdkTool("jstat");
            if (!jstat.canExecute()) {
                check.fail("there is no jstat at " + jstat + " to count the collections with");
                return;
            }
            int index = 0;
            for (Object[] profile : PROFILES) profile(target, jstat, ++index, profile, check);
            dumpThenStop(target, jstat, check);
            JvmRun run = target.finish();
            if (Scenarios.ranCleanly(run, 0, check))
                check.equal(AttachScenarios.output(0), run.stdout, "program output");
        }
    }

    /** quarnel run samples the heap of the program it starts, as profile does; its exit still collects. */
    private static void programRun(Setup setup, Check check) throws Exception {
        File folder = new File(setup.work, "program").getAbsoluteFile();
        File out = new File(folder, "reports");
        JvmRun run = new QuarnelClient(setup, folder).run("run", "--out", out.getPath(), "--", setup.java, "-cp",
                setup.examples, "qelt.examples.LiveSet");
        if (!QuarnelClient.succeeded(run, "quarnel run", check)) return;
        Properties meta = meta(out, check);
        check.equal("524288", meta.getProperty("heap.sampling", "none"), "quarnel run: heap.sampling");
        check.that(meta.getProperty("heap.note") == null, "quarnel run: the exit's heap has a note: " + meta);
    }

    private static void profile(TargetJvm target, File jstat, int index, Object[] profile, Check check)
            throws Exception {
        String[] more = (String[]) profile[0];
        String what = "quarnel profile --options 2,10,1 " + String.join(" ", more);
        File out = new File(target.directory, "profile-" + index);
        List<String> args = new ArrayList<>(Arrays.asList("profile", target.pid(), "--duration", "2s", "--options",
                "2,10,1", "--out", out.getPath()));
        args.addAll(Arrays.asList(more));
        long before = fullCollections(target, jstat, check);
        JvmRun run = target.quarnelOnTerminal(args.toArray(new String[0]));
        long collections = fullCollections(target, jstat, check) - before;
        if (!QuarnelClient.succeeded(run, what, check)) return;
        check.that(run.stdout.contains((String) profile[2]), what + ": the progress line does not say \""
                + profile[2] + "\": " + run.stdout);
        Properties meta = meta(out, check);
        check.equal(profile[1], meta.getProperty("heap.sampling", "none"), what + ": heap.sampling in meta.properties");
        collections(what, (String) profile[3], collections, check);
        countedAs(what, out, meta, (Boolean) profile[4], check);
    }

    /** With every allocation tracked: a dump forces no collection, a stop with --collect one. */
    private static void dumpThenStop(TargetJvm target, File jstat, Check check) throws Exception {
        File out = new File(target.directory, "commands");
        JvmRun start = target.quarnel("start", target.pid(), "--options", "2,10,1", "--heap-sampling", "0");
        if (!QuarnelClient.succeeded(start, "quarnel start --heap-sampling 0", check)) return;
        String[][] commands = {{"dump", "--out", out.getPath() + "-dump"}, {"stop", "--collect", "--out",
                out.getPath() + "-stop"}};
        for (String[] command : commands) {
            boolean collect = Arrays.asList(command).contains("--collect");
            String what = "quarnel " + String.join(" ", command);
            List<String> args = new ArrayList<>(Arrays.asList(command));
            args.add(1, target.pid());
            long before = fullCollections(target, jstat, check);
            JvmRun run = target.quarnel(args.toArray(new String[0]));
            long collections = fullCollections(target, jstat, check) - before;
            if (!QuarnelClient.succeeded(run, what, check)) return;
            File folder = new File(command[command.length - 1]);
            collections(what, collect ? "1" : "0", collections, check);
            countedAs(what, folder, meta(folder, check), collect, check);
        }
    }

    private static void collections(String what, String expected, long seen, Check check) {
        if (expected.equals(ANY)) return;
        long least = Long.parseLong(expected);
        // Nothing else in the target fills its heap: a collection of its own would be a young one.
        check.that(least == 0 ? seen == 0 : seen >= least,
                what + ": " + seen + " full collections, not " + (least == 0 ? "none" : "at least " + least));
    }

    /** meta.properties and the page say whether the heap was collected or is as the last collection left it. */
    private static void countedAs(String what, File folder, Properties meta, boolean collected, Check check)
            throws IOException {
        String note = meta.getProperty("heap.note", "");
        String page = AttachScenarios.report(folder, "report.html", check);
        if (collected) {
            check.equal("true", meta.getProperty("heap.collected"), what + ": heap.collected in meta.properties");
            check.that(note.isEmpty(), what + ": a collected heap has the note " + note);
            check.that(page.contains("\"heapCollected\":true"), what + ": the page does not say it was collected");
        } else {
            check.that(note.contains(UNCOLLECTED), what + ": heap.note does not say \"" + UNCOLLECTED + "\": " + note);
            check.that(meta.getProperty("heap.collected") == null, what + ": an uncollected heap says heap.collected");
            check.that(page.contains(UNCOLLECTED), what + ": the page does not say \"" + UNCOLLECTED + "\"");
        }
    }

    private static Properties meta(File folder, Check check) throws IOException {
        Properties meta = new Properties();
        meta.load(new StringReader(AttachScenarios.report(folder, "meta.properties", check)));
        return meta;
    }

    /** The FGC column of jstat -gc: the full collections of the target so far; -1 when unread. */
    private static long fullCollections(TargetJvm target, File jstat, Check check) throws Exception {
        JvmRun run = target.tool("jstat", Arrays.asList(jstat.getPath(), "-gc", target.pid()));
        String[] lines = run.stdout.trim().split("\n");
        if (run.status == 0 && lines.length == 2) {
            List<String> names = Arrays.asList(lines[0].trim().split("\\s+"));
            String[] values = lines[1].trim().split("\\s+");
            int column = names.indexOf("FGC");
            if (column >= 0 && column < values.length) return Long.parseLong(values[column]);
        }
        check.fail("jstat -gc gave no FGC column: " + run.describe());
        return -1;
    }
}
