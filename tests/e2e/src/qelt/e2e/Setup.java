package qelt.e2e;

import java.io.File;

/** Where the JVM, the agent, the example programs and the runs' directories are, and how much to run. */
final class Setup {
    final String java;
    final String agent;
    final String examples;
    final File work;
    /** True on the JDK the checks are exact for; other JDKs may keep objects of their own alive. */
    final boolean strict;
    /** How often a repeated run is made (--runs), and how many JVMs run at once (--parallel). */
    final int runs, parallel;
    /** How long a soak lasts (--seconds). */
    final long seconds;
    /** Measure and print, but leave the targets unchecked (--report-only): for before-and-after figures. */
    final boolean reportOnly;
    /** The one part of a scenario of several to run (--mode), or null for all. */
    final String mode;

    private Setup(String java, String agent, String examples, File work, boolean strict, int runs, int parallel,
            long seconds, boolean reportOnly, String mode) {
        this.java = java;
        this.agent = agent;
        this.examples = examples;
        this.work = work;
        this.strict = strict;
        this.runs = runs;
        this.parallel = parallel;
        this.seconds = seconds;
        this.reportOnly = reportOnly;
        this.mode = mode;
    }

    static Setup parse(String[] args, int from) {
        String java = null, agent = null, examples = null, work = null, mode = null;
        boolean strict = false, reportOnly = false;
        int runs = 1, parallel = 1;
        long seconds = 60;
        for (int i = from; i < args.length; i++) {
            switch (args[i]) {
                case "--java": java = args[++i]; break;
                case "--agent": agent = args[++i]; break;
                case "--examples": examples = args[++i]; break;
                case "--work": work = args[++i]; break;
                case "--strict": strict = true; break;
                case "--runs": runs = Integer.parseInt(args[++i]); break;
                case "--parallel": parallel = Integer.parseInt(args[++i]); break;
                case "--seconds": seconds = Long.parseLong(args[++i]); break;
                case "--report-only": reportOnly = true; break;
                case "--mode": mode = args[++i]; break;
                default: throw new IllegalArgumentException("unknown argument " + args[i]);
            }
        }
        if (java == null || agent == null || examples == null || work == null)
            throw new IllegalArgumentException("--java, --agent, --examples and --work are all needed");
        if (runs < 1 || parallel < 1 || seconds < 1)
            throw new IllegalArgumentException("--runs, --parallel and --seconds must be positive");
        // The JVMs run in directories of their own: paths given relative to here are made absolute.
        return new Setup(absolute(java), absolute(agent), absolute(examples), new File(work).getAbsoluteFile(),
                strict, runs, parallel, seconds, reportOnly, mode);
    }

    /** A path as it is if it is absolute or a bare name (a program on the PATH), else made absolute. */
    private static String absolute(String path) {
        return path.contains(File.separator) ? new File(path).getAbsolutePath() : path;
    }
}
