package qelt.trace.report;

/**
 * Whether a frame's or a method's share of two runs' samples differs by
 * more than sampling alone would make it differ: the two-proportion z-test
 * of x1 samples of n1 against x2 of n2, under the hypothesis that both runs
 * spend the same share there. Each sample is taken as an independent draw;
 * the samples of a real run are somewhat bunched in time, so the page asks
 * for a high confidence rather than the usual 95%.
 */
final class ChanceTest {
    private ChanceTest() {}

    /** The confidence the diff page colours a change at, in percent. */
    static final int CONFIDENCE_PERCENT = 99;
    /** The chance, after correction for the many frames tested, below which a change is more than chance. */
    static final double SIGNIFICANCE = 1 - CONFIDENCE_PERCENT / 100.0;
    /**
     * Fewer samples in both runs together than this are not tested: seven,
     * even all in one of two runs of one length, come so by chance more than
     * once in a hundred, and every test made costs the others power in the
     * correction.
     */
    static final long LEAST_TESTED = 8;

    /** The z statistic of the change from x1 of n1 to x2 of n2; 0 where there is nothing to compare. */
    static double z(long x1, long n1, long x2, long n2) {
        if (n1 <= 0 || n2 <= 0) return 0;
        double pooled = (double) (x1 + x2) / (n1 + n2);
        double spread = Math.sqrt(pooled * (1 - pooled) * (1.0 / n1 + 1.0 / n2));
        if (spread == 0 || Double.isNaN(spread)) return 0;
        return ((double) x2 / n2 - (double) x1 / n1) / spread;
    }

    /** The two-sided chance of a change at least this large by sampling alone. */
    static double pValue(long x1, long n1, long x2, long n2) {
        return erfc(Math.abs(z(x1, n1, x2, n2)) / Math.sqrt(2));
    }

    /** Whether the counts are tested at all: both runs have samples and together enough here. */
    static boolean tested(long x1, long n1, long x2, long n2) {
        return n1 > 0 && n2 > 0 && x1 + x2 >= LEAST_TESTED;
    }

    /** The complementary error function, to a relative error below 1.2e-7 (a Chebyshev fit). */
    static double erfc(double x) {
        double z = Math.abs(x);
        double t = 1 / (1 + 0.5 * z);
        double r = t * Math.exp(-z * z - 1.26551223 + t * (1.00002368 + t * (0.37409196 + t * (0.09678418
                + t * (-0.18628806 + t * (0.27886807 + t * (-1.13520398 + t * (1.48851587
                + t * (-0.82215223 + t * 0.17087277)))))))));
        return x >= 0 ? r : 2 - r;
    }

    /** A chance as the page reads it: parts per million, -1 for a change not tested. */
    static long ppm(double chance) {
        return chance < 0 ? -1 : Math.round(chance * 1e6);
    }
}
