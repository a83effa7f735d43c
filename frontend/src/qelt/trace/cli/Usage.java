package qelt.trace.cli;

import java.util.Map;

/** The help texts: the client's, and one for each command. */
final class Usage {
    private Usage() {}

    private static final String OPTIONS = String.join("\n",
        "  --options M,D,S  the agent's options (default 0,10,1): M a mask of 1 class instrumentation,",
        "                   2 heap tracking, 4 monitor waits; D frames per allocation trace (0 to 64);",
        "                   S 1 for CPU sampling");
    private static final String MODE =
        "  --mode MODE      the octal mode of the report files (default 600; folders made get 700, 750...)";
    private static final String INTERVAL = String.join("\n",
        "  --interval S     write a snapshot of the reports every S seconds (default none)",
        "  --heap-sampling SIZE  with heap tracking, record allocations about SIZE bytes apart and give",
        "                   the heap's numbers as estimates (default 512k, cheap enough for a service);",
        "                   0 records every allocation, exact, at many times the cost",
        MODE);
    private static final String COLLECT = String.join("\n",
        "  --collect        a full collection before the heap is counted (the JVM stops for it, seconds",
        "                   on a large heap); without it the heap is as the last collection left it");

    private static String timeout(String limit) {
        return "  --timeout T      how long to wait for the JVM's answers (default " + limit + "); then the\n"
            + "                   command ends with status 1, and the JVM is left as it is";
    }

    static final String CLIENT = String.join("\n",
        "usage: quarnel COMMAND [ARGUMENTS]",
        "Profiles running JVMs with the Quarnel agent (libQuarnel.so), attached through the JDK.",
        "",
        "  list                     this user's JVMs, and what the agent does in each",
        "  profile PID              profile a running JVM for a while; prints the path of report.html",
        "  start PID                start profiling (loads the agent if it is not loaded)",
        "  dump PID                 write all reports and report.html now; profiling goes on",
        "  stop PID                 write all reports and report.html, then stop profiling",
        "  status PID               what the agent in the JVM does",
        "  run [...] -- java ARGS   run a program with the agent loaded from its start",
        "  report FOLDER            render a saved report folder into FOLDER/report.html again",
        "  diff BEFORE AFTER        compare two report folders into AFTER/diff.html",
        "",
        "quarnel COMMAND --help tells more of each.");

    static final Map<String, String> COMMANDS = Map.of(
        "list", String.join("\n",
            "usage: quarnel list",
            "Lists this user's JVMs on this machine: pid, whether the agent runs there, main class.",
            "QUARNEL is - without the agent, ? when the JVM would not tell, else its state, options,",
            "samples and live objects. Only JVMs with the agent loaded are attached to."),
        "profile", String.join("\n",
            "usage: quarnel profile PID [--duration 30s] [--options 0,10,1] [--out DIR] [--interval S]",
            "       [--heap-sampling 512k] [--collect] [--mode 600] [--timeout 2m]",
            "Profiles the JVM PID for the duration, then writes the reports and prints the path of",
            "report.html. The agent is loaded if it is not, and stopped at the end; if it already runs",
            "with these options, the reports are only dumped and it runs on. Ctrl-C ends the wait early.",
            "One profile at a time: while another quarnel profile runs in PID, this one is refused.",
            "If PID ends during the profile, the page it wrote at its exit is printed, and the exit",
            "status is 3.",
            "  --duration D     500ms, 30s, 2m or a number of seconds (default 30s)",
            OPTIONS,
            "  --out DIR        the report folder (default ./quarnel-PID-yyyyMMdd-HHmmss, made anew: -2,",
            "                   -3 and on where that name is taken)",
            INTERVAL,
            COLLECT,
            timeout("2m, for the start and for the end")),
        "start", String.join("\n",
            "usage: quarnel start PID [--options 0,10,1] [--out DIR] [--interval S]",
            "       [--heap-sampling 512k] [--mode 600] [--timeout 2m]",
            "Starts profiling in the JVM PID with a fresh profile, loading the agent if it is not loaded,",
            "and prints the agent's status line.",
            OPTIONS,
            "  --out DIR        the report folder (default: the agent's, ./quarnel-out of the JVM)",
            INTERVAL,
            timeout("2m")),
        "dump", String.join("\n",
            "usage: quarnel dump PID [--out DIR] [--collect] [--timeout 2m]",
            "Writes every report and report.html of the running profile now, and prints the page's",
            "path; profiling goes on.",
            "  --out DIR        the report folder (default: the agent's)",
            COLLECT,
            timeout("2m")),
        "stop", String.join("\n",
            "usage: quarnel stop PID [--out DIR] [--collect] [--timeout 2m]",
            "Writes every report and report.html, prints the page's path, then stops profiling; the",
            "JVM runs on, and a later start begins a fresh profile. Stopped already, it says so and",
            "writes nothing (status 0).",
            "  --out DIR        the report folder (default: the agent's)",
            COLLECT,
            timeout("2m")),
        "status", String.join("\n",
            "usage: quarnel status PID [--timeout 15s]",
            "Prints the status line of the agent in the JVM PID.",
            timeout("15s")),
        "run", String.join("\n",
            "usage: quarnel run [--options 7,10,1] [--out DIR] [--interval S] [--heap-sampling 512k] [--mode 600]",
            "       -- java ARGS...",
            "Runs the program with the agent loaded from its start; the reports are written at its exit,",
            "after a full collection. As profile and start, its heap is sampled unless --heap-sampling 0;",
            "-agentpath on a JVM's own command line tracks every allocation unless told otherwise.",
            "The client exits with the program's status.",
            OPTIONS.replace("0,10,1", "7,10,1"),
            "  --out DIR        the report folder (default ./quarnel-out)",
            INTERVAL),
        "report", String.join("\n",
            "usage: quarnel report FOLDER [--mode 600]",
            "Renders the reports saved in FOLDER (cpu.txt, heap.txt, sites/) into FOLDER/report.html,",
            "cpu.collapsed, cpu.pb.gz and heap.pb.gz, and prints the page's path. A profile's folder with",
            "snapshots/ gets their timeline and leak suspects in its page; FOLDER may be the snapshots",
            "folder itself, whose page is then written there from the newest snapshot's reports.",
            MODE),
        "diff", String.join("\n",
            "usage: quarnel diff BEFORE AFTER [--out DIR]",
            "Compares two report folders (profiles' folders or snapshot folders) into DIR/diff.html: the",
            "after-run's flame graph coloured by the change of each frame's share of the samples, the",
            "methods, threads, heap types and allocation sites side by side; writes beside it the CPU",
            "profiles of both runs, diff-before.cpu.pb.gz and diff-after.cpu.pb.gz, for",
            "go tool pprof -symbolize=none -sample_index=share -diff_base=diff-before.cpu.pb.gz",
            "diff-after.cpu.pb.gz. Of a snapshot",
            "its window is compared, the samples since the snapshot before. Prints the page's path.",
            "  --out DIR        the folder of the page and the profiles (default AFTER)"));

}
