package qelt.trace.report;

import java.util.Locale;

/**
 * How deep a tree the renderer reads, and what it folded of trees deeper
 * than that. The agent cuts its stacks at about 1,000 frames, so a deeper
 * tree was made by hand or damaged; read whole, it would make the exports
 * grow with the square of its depth (each line of cpu.collapsed, each
 * sample of cpu.pb.gz holds the whole path). A node below MAX_DEPTH levels
 * is folded into its ancestor at the deepest level kept: the counts are
 * inclusive, so the ancestor keeps the folded samples, objects and bytes as
 * its own, and every total stays as read.
 */
final class DepthCut {
    /** Levels a tree keeps, its root the first: twice what the agent writes. */
    static final int MAX_DEPTH = 2048;

    /** Nodes folded into an ancestor at MAX_DEPTH. */
    long nodes;
    /** The deepest level read, counted as MAX_DEPTH is, where nodes were folded; 0 when none was. */
    long deepest;

    void fold(long level) {
        nodes++;
        deepest = Math.max(deepest, level + 1);
    }

    void add(DepthCut other) {
        nodes += other.nodes;
        deepest = Math.max(deepest, other.deepest);
    }

    boolean any() {
        return nodes > 0;
    }

    /**
     * The line that says what was cut of the call trees and the site trees,
     * or null when nothing was.
     */
    static String line(DepthCut calls, DepthCut sites) {
        if (!calls.any() && !sites.any()) return null;
        StringBuilder line = new StringBuilder("trees deeper than ")
                .append(count(MAX_DEPTH)).append(" levels were cut: ");
        if (calls.any()) line.append(count(calls.nodes)).append(" call-tree nodes of ").append(SavedReports.CPU_FILE);
        if (calls.any() && sites.any()) line.append(" and ");
        if (sites.any()) line.append(count(sites.nodes)).append(" allocation-site nodes of ").append(SiteFiles.FOLDER)
                .append('/');
        long deepest = Math.max(calls.deepest, sites.deepest);
        return line.append(" (down to level ").append(count(deepest)).append(") are folded into their ancestor at level ")
                .append(count(MAX_DEPTH)).append(", which keeps their samples, objects and bytes as its own")
                .toString();
    }

    private static String count(long n) {
        return String.format(Locale.ROOT, "%,d", n);
    }
}
