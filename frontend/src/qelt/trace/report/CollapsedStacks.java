package qelt.trace.report;

import java.io.IOException;
import java.io.StringWriter;
import java.io.UncheckedIOException;
import java.io.Writer;
import java.util.ArrayDeque;
import java.util.Deque;

/**
 * cpu.collapsed: the call trees of all threads merged, one line per
 * distinct stack that samples ended in, frames outermost first separated by
 * ";", then a blank and the samples. Frames are named as FrameNames gives
 * them. Lines add up to the samples in the call trees.
 */
final class CollapsedStacks {
    private CollapsedStacks() {}

    static final String FILE = "cpu.collapsed";

    static String of(SamplingReport report) {
        StringWriter out = new StringWriter();
        try {
            write(report, out);
        } catch (IOException e) {
            throw new UncheckedIOException(e); // a StringWriter does not fail
        }
        return out.toString();
    }

    /** Writes the lines; each line's prefix is built once per node, not once per line from the root. */
    static void write(SamplingReport report, Writer out) throws IOException {
        CallNode merged = report.merged();
        FrameNames names = FrameNames.ofTrees(merged.children);
        for (CallNode top : merged.children) append(out, top, names);
    }

    private static void append(Writer out, CallNode top, FrameNames names) throws IOException {
        StringBuilder path = new StringBuilder();
        Deque<Integer> callerLengths = new ArrayDeque<>();
        for (TreeWalk<CallNode> walk = new TreeWalk<>(top, node -> node.children); walk.next(); ) {
            if (walk.leaving()) {
                path.setLength(callerLengths.pop());
                continue;
            }
            CallNode node = walk.node();
            callerLengths.push(path.length());
            if (path.length() > 0) path.append(';');
            path.append(frame(names.of(node.name)));
            long self = node.selfSamples();
            if (self > 0) {
                out.append(path).append(' ').append(Long.toString(self)).append('\n');
            }
        }
    }

    /**
     * A frame as the format can hold it: ";" separates frames and the line
     * ends at a line feed, so a ";" in a name (JVM signatures are full of
     * them) is written as "," and control characters escaped as cpu.txt has
     * them (LineNames).
     */
    static String frame(String name) {
        return LineNames.encode(name.replace(';', ','));
    }
}
