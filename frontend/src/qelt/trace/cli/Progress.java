package qelt.trace.cli;

import java.io.Console;
import java.io.PrintWriter;
import qelt.trace.report.HeapSampling;

/**
 * The one line a profile shows on a terminal while it waits, redrawn in
 * place each second: elapsed time, samples, and with heap tracking how the
 * heap is tracked and its live objects. Nothing on a pipe.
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
            if (samples >= 0) line.append("   ").append(samples).append(" samples");
            ProfileOptions options = status.options();
            if (options != null && options.tracksHeap()) line.append(heap(status));
        }
        return line.toString();
    }

    /** "   heap: every allocation, N live objects" or "   heap: sampled every 512 KiB, N sampled live objects". */
    private static String heap(AgentStatus status) {
        long interval = status.count("heapSampling");
        long live = status.count("live");
        String how = interval > 0 ? "sampled every " + HeapSampling.size(interval) : "every allocation";
        String objects = live < 0 ? "" : ", " + live + (interval > 0 ? " sampled live objects" : " live objects");
        return "   heap: " + how + objects;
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
