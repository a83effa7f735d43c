package qelt.e2e;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.regex.Pattern;

/**
 * Worker threads' own CPU clocks against their samples in cpu.txt and their CPU time in cpu.pb.gz: the
 * rows are made first, then printed as one table. A thread's samples are the sum of its methods' direct
 * counts: each counted sample charges its innermost visible frame once, so the sum is every counted
 * sample, whole stack or cut short, whatever became of the call tree. The count of the outermost method
 * misses the stacks cut short at the walk's depth, and the tree's root loses whatever a tree of another
 * root replaced; both are shown beside it (tree), and differ from it where that happened.
 */
final class TruthTable {
    /** The methods a thread waits in: a sample whose innermost frame is one was of a thread off the CPU. */
    private static final Pattern IDLE_FRAME =
            Pattern.compile("^[^(]*(\\.(park|wait\\w*|accept0?|sleep\\w*|epollWait)|\\.EPoll\\.\\w+)\\(");

    /** One worker: its clock, and what the reports give it. */
    static final class Row {
        final String thread;
        final double cpuMillis;
        final long samples, treeSamples, idleSamples;
        /** From cpu.pb.gz; -1 where it was not read. */
        final long pprofSamples, pprofMillis;

        Row(String thread, double cpuMillis, CpuReport.ThreadBlock block, long[] pprof) {
            this.thread = thread;
            this.cpuMillis = cpuMillis;
            this.samples = block == null ? 0 : directSamples(block, false);
            this.idleSamples = block == null ? 0 : directSamples(block, true);
            this.treeSamples = block == null || block.root == null ? 0 : block.root.count;
            this.pprofSamples = pprof == null ? -1 : pprof[0];
            // cpu.pb.gz's CPU time is in nanoseconds.
            this.pprofMillis = pprof == null ? -1 : Math.round(pprof[1] / 1e6);
        }

        double samplesPerMilli() {
            return cpuMillis > 0 ? samples / cpuMillis : 0;
        }

        /** pprof's CPU milliseconds over the clock's, less one: 0 when they agree. */
        double pprofError() {
            return cpuMillis > 0 ? pprofMillis / cpuMillis - 1 : 0;
        }
    }

    final List<Row> rows = new ArrayList<>();
    /** Every thread's counted samples in cpu.txt, and those of them in idle frames. */
    final long allSamples, allIdleSamples;
    final boolean pprofRead;

    /** The rows of these workers (name to CPU ms by their clocks); pprof by thread, or null if not read. */
    TruthTable(Map<String, Double> cpuMillis, CpuReport cpu, Map<String, long[]> pprof) {
        for (Map.Entry<String, Double> worker : cpuMillis.entrySet()) {
            long[] pprofValues = pprof == null ? null : pprof.getOrDefault(worker.getKey(), new long[2]);
            rows.add(new Row(worker.getKey(), worker.getValue(), cpu.thread(worker.getKey()), pprofValues));
        }
        long all = 0, idle = 0;
        for (CpuReport.ThreadBlock block : cpu.threads) {
            all += directSamples(block, false);
            idle += directSamples(block, true);
        }
        allSamples = all;
        allIdleSamples = idle;
        pprofRead = pprof != null;
    }

    static boolean isIdleFrame(String method) {
        return IDLE_FRAME.matcher(method).find();
    }

    static long directSamples(CpuReport.ThreadBlock block, boolean idleOnly) {
        long samples = 0;
        for (CpuReport.Bill bill : block.bills.values())
            if (!idleOnly || isIdleFrame(bill.method)) samples += bill.direct;
        return samples;
    }

    double workersCpuMillis() {
        return rows.stream().mapToDouble(row -> row.cpuMillis).sum();
    }

    long workersSamples() {
        return rows.stream().mapToLong(row -> row.samples).sum();
    }

    /** The row's part of all workers' samples, in percent. */
    double sampleShare(Row row) {
        long all = workersSamples();
        return all > 0 ? 100.0 * row.samples / all : 0;
    }

    /** The row's part of all workers' CPU time, in percent. */
    double cpuShare(Row row) {
        double all = workersCpuMillis();
        return all > 0 ? 100.0 * row.cpuMillis / all : 0;
    }

    double idlePercent() {
        return allSamples > 0 ? 100.0 * allIdleSamples / allSamples : 0;
    }

    private static final String HEADER = "%-10s %10s %8s %7s %8s %7s %7s %7s %6s %8s %9s %7s%n";
    private static final String LINE = "%-10s %10.1f %8d %7.3f %8d %7.2f %7.2f %+7.2f %6.2f %8s %9s %7s%n";

    String render() {
        StringBuilder table = new StringBuilder();
        table.append(String.format(HEADER, "thread", "cpu ms", "samples", "smp/ms", "tree", "smp %", "cpu %",
                "points", "idle %", "pprof n", "pprof ms", "pp/clk"));
        for (Row row : rows) {
            double idle = row.samples > 0 ? 100.0 * row.idleSamples / row.samples : 0;
            table.append(String.format(LINE, row.thread, row.cpuMillis, row.samples, row.samplesPerMilli(),
                    row.treeSamples, sampleShare(row), cpuShare(row), sampleShare(row) - cpuShare(row), idle,
                    pprof(row.pprofSamples), pprof(row.pprofMillis),
                    pprofRead ? String.format("%.3f", row.pprofError() + 1) : "-"));
        }
        long tree = rows.stream().mapToLong(row -> row.treeSamples).sum();
        long pprofSamples = rows.stream().mapToLong(row -> row.pprofSamples).sum();
        long pprofMillis = rows.stream().mapToLong(row -> row.pprofMillis).sum();
        long idle = rows.stream().mapToLong(row -> row.idleSamples).sum();
        double cpu = workersCpuMillis();
        long samples = workersSamples();
        table.append(String.format(LINE, "workers", cpu, samples, cpu > 0 ? samples / cpu : 0, tree, 100.0, 100.0,
                0.0, samples > 0 ? 100.0 * idle / samples : 0, pprofRead ? Long.toString(pprofSamples) : "-",
                pprofRead ? Long.toString(pprofMillis) : "-",
                pprofRead && cpu > 0 ? String.format("%.3f", pprofMillis / cpu) : "-"));
        table.append(String.format("every thread: %d samples, %d of them in park, wait, accept, epoll or sleep"
                + " frames (%.3f%%)%n", allSamples, allIdleSamples, idlePercent()));
        return table.toString();
    }

    private String pprof(long value) {
        return pprofRead ? Long.toString(value) : "-";
    }
}
