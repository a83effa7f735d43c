package qelt.trace.report;

import java.util.Arrays;

/**
 * The Benjamini-Hochberg correction of many tests made at once: each
 * p-value becomes the least false discovery rate at which it would be
 * called a change. Called changes below q are then wrong in at most a share
 * q of them on average; where nothing changed at all, some change is called
 * with a chance of at most q, as with Bonferroni's correction, but a real
 * change among hundreds of frames is not lost for their number. It holds
 * for tests that go up and down together, as a frame's and its callers' do.
 */
final class FalseDiscovery {
    private FalseDiscovery() {}

    /** The adjusted p-values, in the order given; an empty array for none. */
    static double[] adjusted(double[] pValues) {
        int m = pValues.length;
        Integer[] order = new Integer[m];
        for (int i = 0; i < m; i++) order[i] = i;
        Arrays.sort(order, (a, b) -> Double.compare(pValues[a], pValues[b]));
        double[] adjusted = new double[m];
        double least = 1;
        for (int rank = m; rank >= 1; rank--) {
            int i = order[rank - 1];
            least = Math.min(least, pValues[i] * m / rank);
            adjusted[i] = least;
        }
        return adjusted;
    }
}
