package qelt.e2e;

import java.io.File;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * The agent beside a flight recording started on the command line, which
 * runs Java code of the JDK's (module read edges, its own start command)
 * between VMInit and main. With every event mask the JVM starts, the program
 * runs unchanged and ends with its own status, and the reports are written;
 * with the class hook on, the classes of the recorder's start-up and of the
 * program pass through instrumentClass.
 */
final class StartupWithRecorder {
    private StartupWithRecorder() {}

    private static final String MAIN = "qelt.examples.ClassLoads";
    private static final int PARTS = 20;
    /** Loaded by the recorder's start-up after VMInit, from a named module. */
    private static final String RECORDER_START = "jdk.jfr.internal.dcmd.DCmdStart";
    private static final int CLASS_HOOK = 1;
    private static final String[] OPTIONS = {"1,10,0", "3,10,0", "7,10,1", "2,10,0", "0,10,1"};

    static void run(Setup setup, Check check) throws Exception {
        JvmRun plain = JvmRun.run(setup, new File(setup.work, "plain"),
                recording(new File(setup.work, "plain"), Collections.emptyList()), MAIN);
        if (!Scenarios.ranCleanly(plain, 0, check)) return;
        for (String options : OPTIONS) once(setup, options, plain, check);
    }

    private static void once(Setup setup, String options, JvmRun plain, Check check) throws Exception {
        File directory = new File(setup.work, "run-" + options.replace(',', '-'));
        boolean hooked = (Integer.parseInt(options.split(",")[0]) & CLASS_HOOK) != 0;
        List<String> agent = hooked ? JvmRun.agent(setup, options, "-Dqelt.trace.listClasses=true")
                                    : JvmRun.agent(setup, options);
        JvmRun run;
        try {
            run = JvmRun.run(setup, directory, recording(directory, agent), MAIN);
        } catch (JvmRun.TimedOut hung) {
            check.fail(options + ": " + hung.getMessage());
            return;
        }
        Check own = new Check();
        if (Scenarios.ranCleanly(run, plain.status, own)) {
            own.equal(programOutput(plain), programOutput(run), "program output");
            Scenarios.text(run, "cpu.txt", own);
            own.that(new File(directory, "x.jfr").length() > 0, "no recording was written");
            if (hooked) checkClassesSeen(run, own);
        }
        for (String failure : own.failures()) check.fail(options + ": " + failure);
    }

    private static void checkClassesSeen(JvmRun run, Check check) throws Exception {
        Set<String> seen = new HashSet<>(Arrays.asList(Scenarios.text(run, "classes.txt", check).split("\n")));
        check.that(seen.contains(RECORDER_START), "instrumentClass did not see " + RECORDER_START);
        for (int i = 0; i < PARTS; i++) {
            String part = String.format("%s$Part%02d", MAIN, i);
            check.that(seen.contains(part), "instrumentClass did not see " + part);
        }
    }

    /** Standard output without the recorder's start-up lines (they name the process) and the agent's wait lines. */
    private static String programOutput(JvmRun run) {
        StringBuilder output = new StringBuilder();
        for (String line : run.stdout.split("(?<=\n)")) {
            if (!line.contains("[jfr,startup]")) output.append(line);
        }
        return Diagnostics.withoutMonitorLines(output.toString());
    }

    /** The recording written at exit into the run's directory, then these options. */
    private static List<String> recording(File directory, List<String> options) {
        List<String> jvmOptions = new ArrayList<>();
        jvmOptions.add("-XX:StartFlightRecording=filename=" + new File(directory, "x.jfr").getAbsolutePath());
        jvmOptions.addAll(options);
        return jvmOptions;
    }
}
