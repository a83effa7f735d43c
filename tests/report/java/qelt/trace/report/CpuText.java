package qelt.trace.report;

import java.util.LinkedHashMap;
import java.util.Map;

/**
 * A sampling report (cpu.txt) made from stacks and their own samples, as
 * the agent would write it: each thread's call tree with every node's
 * samples and times counting its callees'. A method is named "app.M.run"
 * here and written with a signature, "app.M.run(()V)"; a sample takes 2 ms.
 */
public final class CpuText {
    private static final long MILLIS_PER_SAMPLE = 2;

    private static final class Node {
        final String name;
        long self;
        final Map<String, Node> children = new LinkedHashMap<>();

        Node(String name) {
            this.name = name;
        }

        long samples() {
            long samples = self;
            for (Node child : children.values()) samples += child.samples();
            return samples;
        }
    }

    private final Map<String, Node> threads = new LinkedHashMap<>();

    /** A thread with no sample yet. */
    public CpuText thread(String thread) {
        threads.computeIfAbsent(thread, Node::new);
        return this;
    }

    /** selfSamples that ended in the stack "outer;...;inner" of the thread. */
    public CpuText add(String thread, String stack, long selfSamples) {
        Node node = threads.computeIfAbsent(thread, Node::new);
        for (String frame : stack.split(";")) node = node.children.computeIfAbsent(frame, Node::new);
        node.self += selfSamples;
        return this;
    }

    public String text() {
        StringBuilder text = new StringBuilder();
        for (Node thread : threads.values()) {
            text.append("Thread|").append(thread.name).append("|100\n");
            for (Node top : thread.children.values()) append(text, thread.name, top, 0);
        }
        return text.toString();
    }

    private static void append(StringBuilder text, String thread, Node node, int level) {
        long samples = node.samples();
        text.append("CallTree|").append(level).append('|').append(thread).append('|').append(node.name)
                .append("(()V)|").append(samples).append('|').append(samples * MILLIS_PER_SAMPLE).append('|')
                .append(node.self * MILLIS_PER_SAMPLE).append("\nbegin children\n");
        for (Node child : node.children.values()) append(text, thread, child, level + 1);
        text.append("end children\n");
    }
}
