package qelt.trace.cli;

import java.io.IOException;
import java.util.ArrayList;
import java.util.List;
import qelt.trace.report.FileMode;

/**
 * quarnel run: a program started with the agent loaded from the first, its
 * flags right after the java word. Its standard streams are the client's; a
 * Ctrl-C reaches it as well, and the client waits for it to write its reports.
 */
final class ProgramRun {
    private ProgramRun() {}

    /** The program's command line with the agent's flags put in; interval and heapSampling may be null. */
    static List<String> command(List<String> program, String library, ProfileOptions options, String out,
                                Long intervalSeconds, String heapSampling) {
        return command(program, library, options, out, intervalSeconds, heapSampling, null);
    }

    /** As above, with -Dqelt.trace.mode unless mode is null. */
    static List<String> command(List<String> program, String library, ProfileOptions options, String out,
                                Long intervalSeconds, String heapSampling, FileMode mode) {
        List<String> command = new ArrayList<>();
        command.add(program.get(0));
        command.add("-agentpath:" + library + "=" + options.text());
        command.add("-Dqelt.trace.out=" + out);
        if (intervalSeconds != null) command.add("-Dqelt.trace.interval=" + intervalSeconds);
        if (heapSampling != null) command.add("-Dqelt.trace.heapSampling=" + heapSampling);
        if (mode != null) command.add("-Dqelt.trace.mode=" + mode);
        command.addAll(program.subList(1, program.size()));
        return command;
    }

    /** Runs the command; its exit status. */
    static int run(List<String> command) {
        Process process;
        try {
            process = new ProcessBuilder(command).inheritIO().start();
        } catch (IOException cannotStart) {
            Throwable why = cannotStart.getCause() != null ? cannotStart.getCause() : cannotStart;
            throw new Failure("cannot run " + command.get(0) + ": " + Messages.of(why));
        }
        // A kill of the client alone is passed on; the program writes its reports as on Ctrl-C.
        ClientExit.onInterrupt(process::destroy);
        while (true) {
            try {
                return process.waitFor();
            } catch (InterruptedException ignored) {
                // Only the program's end ends the client.
            }
        }
    }
}
