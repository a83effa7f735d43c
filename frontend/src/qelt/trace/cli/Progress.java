package qelt.trace.cli;

import java.io.Console;
import java.io.PrintWriter;

/**
 * The one line a profile shows on a terminal while it waits, redrawn in
 * place each second: elapsed time, samples, live objects. Nothing on a pipe.
 */
final class Progress {
    private final PrintWriter terminal;
    private int shown;

    private Progress(PrintWriter terminal) {
        this.terminal = terminal;
    }

    /** The progress line of the client's terminal, or null when its output is no terminal. */
    static Progress onTerminal() {
        Console console = System.console();
        return console != null && isTerminal(console) ? new Progress(console.writer()) : null;
    }

    void show(long elapsedMillis, long totalMillis, AgentStatus status) {
        String line = line(elapsedMillis, totalMillis, status);
        StringBuilder text = new StringBuilder("\r").append(line);
        for (int i = line.length(); i < shown; i++) text.append(' ');
        shown = line.length();
        terminal.print(text);
        terminal.flush();
    }

    /** Ends the line, leaving the last figures in view. */
    void end() {
        if (shown > 0) terminal.println();
        terminal.flush();
    }

    static String line(long elapsedMillis, long totalMillis, AgentStatus status) {
        StringBuilder line = new StringBuilder(DurationText.format(elapsedMillis))
            .append(" of ").append(DurationText.format(totalMillis));
        if (status != null) {
            long samples = status.count("samples");
            long live = status.count("live");
            if (samples >= 0) line.append("   ").append(samples).append(" samples");
            String what = status.sampledHeap() ? " sampled live objects" : " live objects";
            if (live >= 0) line.append("   ").append(live).append(what);
        }
        return line.toString();
    }

    /**
     * From JDK 22 a Console may stand for no terminal; Console.isTerminal
     * (not in the JDK 11 API this is built against) then says which.
     */
    private static boolean isTerminal(Console console) {
        try {
            return (Boolean) Console.class.getMethod("isTerminal").invoke(console);
        } catch (ReflectiveOperationException beforeJdk22) {
            return true;
        }
    }
}
