package qelt.e2e;

import java.io.File;

/** Where the JVM, the agent, the example programs and the runs' directories are. */
final class Setup {
    final String java;
    final String agent;
    final String examples;
    final File work;
    /** True on the JDK the checks are exact for; other JDKs may keep objects of their own alive. */
    final boolean strict;

    Setup(String java, String agent, String examples, File work, boolean strict) {
        this.java = java;
        this.agent = agent;
        this.examples = examples;
        this.work = work;
        this.strict = strict;
    }

    static Setup parse(String[] args, int from) {
        String java = null, agent = null, examples = null, work = null;
        boolean strict = false;
        for (int i = from; i < args.length; i++) {
            switch (args[i]) {
                case "--java": java = args[++i]; break;
                case "--agent": agent = args[++i]; break;
                case "--examples": examples = args[++i]; break;
                case "--work": work = args[++i]; break;
                case "--strict": strict = true; break;
                default: throw new IllegalArgumentException("unknown argument " + args[i]);
            }
        }
        if (java == null || agent == null || examples == null || work == null)
            throw new IllegalArgumentException("--java, --agent, --examples and --work are all needed");
        return new Setup(java, agent, examples, new File(work), strict);
    }
}
