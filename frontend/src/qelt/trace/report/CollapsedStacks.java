package qelt.trace.report;

import java.util.ArrayList;
import java.util.List;

/**
 * cpu.collapsed: the call trees of all threads merged, one line per
 * distinct stack that samples ended in, frames outermost first separated by
 * ";", then a blank and the samples. Lines add up to the samples in the call
 * trees.
 */
final class CollapsedStacks {
    private CollapsedStacks() {}

    static final String FILE = "cpu.collapsed";

    static String of(SamplingReport report) {
        StringBuilder out = new StringBuilder();
        CallNode merged = CallTrees.merged("", report.threads);
        List<String> path = new ArrayList<>();
        for (CallNode top : merged.children) append(out, top, path);
        return out.toString();
    }

    private static void append(StringBuilder out, CallNode node, List<String> path) {
        path.add(frame(node.name));
        long self = node.selfSamples();
        if (self > 0) out.append(String.join(";", path)).append(' ').append(self).append('\n');
        for (CallNode child : node.children) append(out, child, path);
        path.remove(path.size() - 1);
    }

    /**
     * A frame as the format can hold it: ";" separates frames and the line
     * ends at a line feed, so a ";" in a name (JVM signatures are full of
     * them) is written as "," and control characters as "?".
     */
    static String frame(String name) {
        StringBuilder frame = new StringBuilder(name.length());
        for (int i = 0; i < name.length(); i++) {
            char c = name.charAt(i);
            frame.append(c == ';' ? ',' : c < ' ' || c == 0x7f ? '?' : c);
        }
        return frame.toString();
    }
}
