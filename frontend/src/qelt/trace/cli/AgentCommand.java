package qelt.trace.cli;

import qelt.trace.report.FileMode;

/**
 * The command strings a loaded agent takes as its Agent_OnAttach options.
 * Values travel between commas, so a folder holding one cannot be sent
 * (OutFolder.forCommand refuses it first).
 */
final class AgentCommand {
    private AgentCommand() {}

    /** "start,MASK,DEPTH,SAMPLING[,out=DIR][,interval=S][,heapSampling=SIZE]"; the last three may be null. */
    static String start(ProfileOptions options, String out, Long intervalSeconds, String heapSampling) {
        return start(options, out, intervalSeconds, heapSampling, null);
    }

    /** As above, with ",mode=MODE" after them unless mode is null. */
    static String start(ProfileOptions options, String out, Long intervalSeconds, String heapSampling,
            FileMode mode) {
        StringBuilder command = new StringBuilder("start,").append(options.text());
        if (out != null) command.append(",out=").append(out);
        if (intervalSeconds != null) command.append(",interval=").append(intervalSeconds);
        if (heapSampling != null) command.append(",heapSampling=").append(heapSampling);
        if (mode != null) command.append(",mode=").append(mode);
        return command.toString();
    }

    /** ",client=PID": the start is a quarnel profile's, which the status names while it runs. */
    static String client(long pid) {
        return ",client=" + pid;
    }

    /** "dump" or "dump,DIR". */
    static String dump(String folder) {
        return dump(folder, false);
    }

    /** "dump[,collect][,DIR]": collect asks for a full collection before the heap is counted. */
    static String dump(String folder, boolean collect) {
        return withFolder("dump", folder, collect);
    }

    /** "stop" or "stop,DIR". */
    static String stop(String folder) {
        return stop(folder, false);
    }

    /** "stop[,collect][,DIR]", as dump. */
    static String stop(String folder, boolean collect) {
        return withFolder("stop", folder, collect);
    }

    private static String withFolder(String verb, String folder, boolean collect) {
        return verb + (collect ? ",collect" : "") + (folder == null ? "" : "," + folder);
    }

    /** Quiet: the client asks, so the status line need not appear on the target's stderr too. */
    static String status() {
        return "status,quiet";
    }

    /** The command's first word, to name it in a message. */
    static String word(String command) {
        int comma = command.indexOf(',');
        return comma < 0 ? command : command.substring(0, comma);
    }
}
