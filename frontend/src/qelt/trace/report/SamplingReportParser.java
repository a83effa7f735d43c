package qelt.trace.report;

import java.util.ArrayList;
import java.util.List;

/**
 * Reads the sampling report (cpu.txt). Lines are "|"-separated:
 * "AllMethods|i|all|name|count|direct|time|directTime|lines",
 * "Thread|name|lastSampleTime", "Method|i|thread|name|..." like AllMethods,
 * and "CallTree|level|thread|name|count|time|own", each tree node followed by
 * "begin children", its children and "end children", as BracketedTree reads
 * them; each thread's tree starts at its Thread line. Thread and method names
 * may contain "|": the numbers are cut from the back, the tag and index from
 * the front, and the thread name of a thread's lines is known from its Thread
 * line. Names are written as LineNames has them, their control characters
 * escaped, and read back here once cut from their line. A line that does
 * not fit is passed over, so a report cut short still gives what it holds.
 *
 * <p>cpu.txt's times are milliseconds, read as nanoseconds. A window's
 * calls.txt (WindowCalls) begins "Times|nanoseconds" and holds them
 * charged already, each charged thread's time on a "ThreadCpu|nanoseconds"
 * line after its Thread line.
 */
final class SamplingReportParser {
    private SamplingReportParser() {}

    static final String NANOSECONDS = "Times|nanoseconds";

    static SamplingReport parse(String text) {
        return new Reading().read(text);
    }

    /** Milliseconds as nanoseconds, held at the range of a long. */
    static long nanos(long millis, long scale) {
        long most = Long.MAX_VALUE / scale;
        return Math.max(-most, Math.min(most, millis)) * scale;
    }

    private static final class Reading {
        private final SamplingReport report = new SamplingReport();
        private SampledThread thread;
        /** The thread's name as its lines write it. */
        private String threadField;
        /** Nanoseconds a time of the text stands for. */
        private long scale = 1_000_000;
        private final BracketedTree<CallNode> tree =
                new BracketedTree<>("begin children", "end children", node -> node.children, CallNode::fold);

        SamplingReport read(String text) {
            List<String> lines = TextLines.of(text);
            if (!lines.isEmpty() && lines.get(0).equals(NANOSECONDS)) scale = 1;
            for (String line : lines) readLine(line);
            report.cut.add(tree.cut());
            return report;
        }

        private void readLine(String line) {
            if (tree.readBracket(line)) return;
            int bar = line.indexOf('|');
            String tag = bar < 0 ? line : line.substring(0, bar);
            if (tag.equals("AllMethods")) {
                addTo(report.allMethods, methodLine(line, "all", scale));
            } else if (tag.equals("Thread")) {
                startThread(line);
            } else if (tag.equals("Method") && thread != null) {
                addTo(thread.methods, methodLine(line, threadField, scale));
            } else if (tag.equals("CallTree") && thread != null) {
                CallNode node = treeLine(line, threadField, scale);
                if (node != null) tree.add(node, thread.roots::add);
            } else if (tag.equals("ThreadCpu") && thread != null && scale == 1) {
                Long nanos = FieldCutter.number(line.substring(bar + 1));
                if (nanos != null && nanos.longValue() >= 0) thread.cpuNanos = nanos.longValue();
            }
        }

        private void startThread(String line) {
            FieldCutter fields = new FieldCutter(line, '|');
            fields.first();
            Long lastSample = FieldCutter.number(fields.last());
            if (lastSample == null) return;
            threadField = fields.middle();
            thread = new SampledThread(LineNames.decode(threadField), lastSample.longValue());
            report.threads.add(thread);
            tree.restart();
        }
    }

    private static <T> void addTo(List<T> list, T item) {
        if (item != null) list.add(item);
    }

    /**
     * A method line, or null when it does not fit the format; its times are
     * of scale ns each. threadField is the thread's name as the line has it.
     */
    static MethodTotals methodLine(String line, String threadField, long scale) {
        FieldCutter fields = new FieldCutter(line, '|');
        String tag = fields.first();
        String index = fields.first();
        String lines = fields.last();
        Long selfTime = FieldCutter.number(fields.last());
        Long time = FieldCutter.number(fields.last());
        Long selfSamples = FieldCutter.number(fields.last());
        Long samples = FieldCutter.number(fields.last());
        if (tag == null || index == null || lines == null || samples == null || selfSamples == null
                || time == null || selfTime == null) {
            return null;
        }
        List<LineCount> lineCounts = lineCounts(lines);
        if (lineCounts == null) return null;
        String name = withoutThread(fields.middle(), threadField);
        if (name == null) return null;
        return new MethodTotals(LineNames.decode(name), samples.longValue(), selfSamples.longValue(),
                nanos(time, scale), nanos(selfTime, scale), lineCounts);
    }

    /** A call-tree node line, or null when it does not fit the format; its times are of scale ns each. */
    static CallNode treeLine(String line, String threadField, long scale) {
        FieldCutter fields = new FieldCutter(line, '|');
        String tag = fields.first();
        Long level = FieldCutter.number(fields.first());
        Long ownTime = FieldCutter.number(fields.last());
        Long time = FieldCutter.number(fields.last());
        Long samples = FieldCutter.number(fields.last());
        if (tag == null || level == null || ownTime == null || time == null || samples == null) return null;
        String name = withoutThread(fields.middle(), threadField);
        if (name == null) return null;
        return new CallNode(LineNames.decode(name), samples.longValue(), nanos(time, scale), nanos(ownTime, scale));
    }

    /**
     * The method name from "thread|method". The thread's name is known, and
     * taking it off the front is what keeps a "|" in either name apart from
     * the separator.
     */
    private static String withoutThread(String threadAndName, String threadField) {
        String prefix = threadField + "|";
        if (threadAndName.startsWith(prefix)) return threadAndName.substring(prefix.length());
        int bar = threadAndName.indexOf('|');
        return bar < 0 ? null : threadAndName.substring(bar + 1);
    }

    /** "12:3,40:1" as line counts; the empty text gives none; null when malformed. */
    static List<LineCount> lineCounts(String text) {
        List<LineCount> counts = new ArrayList<>();
        if (text.isEmpty()) return counts;
        for (String pair : text.split(",", -1)) {
            int colon = pair.indexOf(':');
            if (colon < 0) return null;
            Long line = FieldCutter.number(pair.substring(0, colon));
            Long samples = FieldCutter.number(pair.substring(colon + 1));
            if (line == null || samples == null) return null;
            counts.add(new LineCount(line.intValue(), samples.longValue()));
        }
        return counts;
    }
}
