package qelt.e2e;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * cpu.txt, the sampling report: the AllMethods block, then per thread its
 * Thread line, its Method lines and its call tree; or cpu-earlier.txt, the
 * trees kept from before each thread's tree started over, in the same lines:
 * per thread that has any its Thread line and its trees. Parsing checks every
 * invariant of the text; what does not hold goes into the problems list.
 */
final class CpuReport {
    /** One method line. */
    static final class Bill {
        final String method;
        final long count, direct, time, directTime;
        final Map<Integer, Long> lines;

        Bill(String method, long count, long direct, long time, long directTime, Map<Integer, Long> lines) {
            this.method = method;
            this.count = count;
            this.direct = direct;
            this.time = time;
            this.directTime = directTime;
            this.lines = lines;
        }

        Bill plus(Bill other) {
            Map<Integer, Long> merged = new LinkedHashMap<>(lines);
            other.lines.forEach((line, n) -> merged.merge(line, n, Long::sum));
            return new Bill(method, count + other.count, direct + other.direct, time + other.time,
                    directTime + other.directTime, merged);
        }
    }

    /** One call-tree node. */
    static final class Node {
        final String method;
        final long count, time, own;
        final List<Node> children = new ArrayList<>();

        Node(String method, long count, long time, long own) {
            this.method = method;
            this.count = count;
            this.time = time;
            this.own = own;
        }
    }

    static final class ThreadBlock {
        final String name;
        final long lastSampleTime;
        final Map<String, Bill> bills = new LinkedHashMap<>();
        /** The first tree; cpu.txt has one a thread. */
        Node root;
        /** Every tree: cpu-earlier.txt, in the same lines, may have several a thread. */
        final List<Node> roots = new ArrayList<>();

        ThreadBlock(String name, long lastSampleTime) {
            this.name = name;
            this.lastSampleTime = lastSampleTime;
        }

        /** Counted samples: every one passes through the thread's outermost method. */
        long countedSamples() {
            long samples = 0;
            for (Bill bill : bills.values()) samples = Math.max(samples, bill.count);
            return samples;
        }

        /** Samples with a visible frame: each has one innermost method, whatever its tree. */
        long directSamples() {
            long samples = 0;
            for (Bill bill : bills.values()) samples += bill.direct;
            return samples;
        }

        /** Samples of all the thread's trees. */
        long treeSamples() {
            long samples = 0;
            for (Node tree : roots) samples += tree.count;
            return samples;
        }
    }

    final Map<String, Bill> allMethods = new LinkedHashMap<>();
    final List<ThreadBlock> threads = new ArrayList<>();
    final List<String> problems = new ArrayList<>();

    private final String[] lines;
    private int next;

    private CpuReport(String text) {
        this.lines = text.isEmpty() ? new String[0] : text.split("\n", -1);
    }

    static CpuReport parse(String text) {
        CpuReport report = new CpuReport(text);
        if (!text.isEmpty() && !text.endsWith("\n")) report.problems.add("the report does not end in a line feed");
        report.parseAll();
        report.checkTotals();
        return report;
    }

    ThreadBlock thread(String name) {
        for (ThreadBlock thread : threads) if (thread.name.equals(name)) return thread;
        return null;
    }

    /** The AllMethods count of the method whose display name starts with this prefix (0 if none). */
    long allMethodsCount(String prefix) {
        long count = 0;
        for (Bill bill : allMethods.values()) if (bill.method.startsWith(prefix)) count += bill.count;
        return count;
    }

    private void parseAll() {
        int last = lines.length > 0 && lines[lines.length - 1].isEmpty() ? lines.length - 1 : lines.length;
        for (int index = 0; next < last && lines[next].startsWith("AllMethods|"); index++)
            readBill(index, "all", allMethods);
        while (next < last) {
            String[] fields = lines[next].split("\\|", -1);
            if (!fields[0].equals("Thread") || fields.length != 3) {
                problems.add("line " + (next + 1) + ": expected a Thread line: " + lines[next]);
                return;
            }
            next++;
            ThreadBlock thread = new ThreadBlock(fields[1], number(fields[2]));
            threads.add(thread);
            for (int index = 0; next < last && lines[next].startsWith("Method|"); index++)
                readBill(index, thread.name, thread.bills);
            while (next < last && lines[next].startsWith("CallTree|")) {
                Node tree = readNode(thread.name, 0);
                if (tree != null) thread.roots.add(tree);
            }
            if (!thread.roots.isEmpty()) thread.root = thread.roots.get(0);
        }
    }

    private void readBill(int index, String threadName, Map<String, Bill> into) {
        String[] fields = lines[next].split("\\|", -1);
        int lineNumber = next + 1;
        next++;
        if (fields.length != 9) {
            problems.add("line " + lineNumber + ": a method line has " + fields.length + " fields");
            return;
        }
        if (number(fields[1]) != index) problems.add("line " + lineNumber + ": index " + fields[1] + " out of order");
        if (!fields[2].equals(threadName)) problems.add("line " + lineNumber + ": thread field " + fields[2]);
        Bill bill = new Bill(fields[3], number(fields[4]), number(fields[5]), number(fields[6]), number(fields[7]),
                lineCounts(fields[8], lineNumber));
        checkBill(bill, lineNumber);
        // Two methods can share a display name (one class under two loaders);
        // their lines are taken together.
        into.merge(bill.method, bill, Bill::plus);
    }

    private void checkBill(Bill bill, int lineNumber) {
        long lineSum = 0;
        for (long n : bill.lines.values()) lineSum += n;
        if (bill.direct > bill.count) problems.add("line " + lineNumber + ": direct count above count");
        if (lineSum != bill.direct) problems.add("line " + lineNumber + ": line counts sum to " + lineSum + ", not " + bill.direct);
        long directTime = bill.count > 0 ? bill.time * bill.direct / bill.count : 0;
        if (directTime != bill.directTime) problems.add("line " + lineNumber + ": direct time " + bill.directTime + ", not " + directTime);
    }

    private Map<Integer, Long> lineCounts(String text, int lineNumber) {
        Map<Integer, Long> counts = new LinkedHashMap<>();
        if (text.isEmpty()) return counts;
        Integer previous = null;
        for (String pair : text.split(",", -1)) {
            String[] parts = pair.split(":", -1);
            if (parts.length != 2) {
                problems.add("line " + lineNumber + ": bad line statistics " + text);
                return counts;
            }
            int line = (int) number(parts[0]);
            if (previous != null && line <= previous) problems.add("line " + lineNumber + ": line statistics out of order");
            previous = line;
            counts.put(line, number(parts[1]));
        }
        return counts;
    }

    /** A node, its "begin children", its children and its "end children". */
    private Node readNode(String threadName, int level) {
        String[] fields = lines[next].split("\\|", -1);
        int lineNumber = next + 1;
        next++;
        if (fields.length != 7 || !fields[0].equals("CallTree")) {
            problems.add("line " + lineNumber + ": expected a call-tree line");
            return null;
        }
        if (number(fields[1]) != level) problems.add("line " + lineNumber + ": level " + fields[1] + ", not " + level);
        if (!fields[2].equals(threadName)) problems.add("line " + lineNumber + ": thread field " + fields[2]);
        Node node = new Node(fields[3], number(fields[4]), number(fields[5]), number(fields[6]));
        if (!expect("begin children")) return node;
        while (next < lines.length && lines[next].startsWith("CallTree|")) {
            Node child = readNode(threadName, level + 1);
            if (child != null) node.children.add(child);
        }
        expect("end children");
        checkNode(node, lineNumber);
        return node;
    }

    private boolean expect(String line) {
        if (next < lines.length && lines[next].equals(line)) {
            next++;
            return true;
        }
        problems.add("line " + (next + 1) + ": expected \"" + line + "\"");
        return false;
    }

    private void checkNode(Node node, int lineNumber) {
        long childCount = 0, childTime = 0;
        for (Node child : node.children) {
            childCount += child.count;
            childTime += child.time;
        }
        if (childCount > node.count) problems.add("line " + lineNumber + ": children count more samples than their parent");
        if (childTime > node.time) problems.add("line " + lineNumber + ": children take more time than their parent");
        if (node.own != node.time - childTime) problems.add("line " + lineNumber + ": own time " + node.own + ", not " + (node.time - childTime));
    }

    /** The AllMethods block is the sum of all threads' method lines. */
    private void checkTotals() {
        Map<String, long[]> sums = new HashMap<>();
        for (ThreadBlock thread : threads) {
            for (Bill bill : thread.bills.values()) {
                long[] sum = sums.computeIfAbsent(bill.method, m -> new long[3]);
                sum[0] += bill.count;
                sum[1] += bill.direct;
                sum[2] += bill.time;
            }
        }
        if (sums.size() != allMethods.size()) problems.add("AllMethods lists " + allMethods.size() + " methods, the threads " + sums.size());
        for (Bill bill : allMethods.values()) {
            long[] sum = sums.get(bill.method);
            if (sum == null || sum[0] != bill.count || sum[1] != bill.direct || sum[2] != bill.time)
                problems.add("AllMethods line of " + bill.method + " is not the sum of the threads' lines");
        }
    }

    private long number(String text) {
        try {
            return Long.parseLong(text);
        } catch (NumberFormatException notANumber) {
            problems.add("line " + next + ": not a number: " + text);
            return 0;
        }
    }
}
