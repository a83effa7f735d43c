package qelt.trace.cli;

import java.io.File;
import java.text.SimpleDateFormat;
import java.util.Date;

/**
 * A profile that another quarnel profile started and still runs: a second
 * one would only see the first one's data, so it is refused, with what runs
 * and how it ends. The agent's status names the client (client=PID).
 */
final class RunningProfile {
    private RunningProfile() {}

    /** The status field of the client whose profile runs. */
    static final String CLIENT = "client";

    /** Refuses a profile where one runs already; returns where none does. */
    static void refuseAnother(long target, AgentStatus status) {
        if (status == null || !status.running()) return;
        long client = status.count(CLIENT);
        if (client <= 0) return;
        String since = new SimpleDateFormat("HH:mm:ss").format(new Date(status.count("since")));
        if (new File("/proc", Long.toString(client)).isDirectory()) {
            throw new Failure("quarnel profile " + client + " is profiling " + target + " since " + since
                + ": one profile at a time; it ends when its duration is over, or now by Ctrl-C in its terminal"
                + " (kill -INT " + client + ")");
        }
        throw new Failure("a quarnel profile (pid " + client + ", gone) left profiling running in " + target
            + " since " + since + ": quarnel stop " + target + " writes its reports and ends it");
    }
}
