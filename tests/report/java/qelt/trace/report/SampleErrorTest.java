package qelt.trace.report;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import java.util.Random;
import org.junit.Test;

/** The 95% range of a sampled estimate, and when its samples are too few to say anything. */
public class SampleErrorTest {
    /** Exact Poisson (Garwood) limits of a count of n, from tables of the chi-square quantiles. */
    @Test
    public void manySamplesOfSmallObjectsGiveThePoissonRangeOfTheirCount() {
        double[][] cases = {{1, 0.0253, 5.5716}, {4, 1.0899, 10.2416}, {9, 4.1150, 17.0848},
            {100, 81.3639, 121.6280}};
        double weight = 1e6;
        for (double[] c : cases) {
            double n = c[0];
            double[] range = PoissonRange.of(n * weight, n * weight * (weight - 1));
            assertEquals("low of " + n, c[1], range[0] / weight, 2e-4 * c[1] + 1e-4);
            assertEquals("high of " + n, c[2], range[1] / weight, 2e-4 * c[2]);
        }
        double[] exact = PoissonRange.of(1200, 0);
        assertEquals(1200, exact[0], 0);
        assertEquals(1200, exact[1], 0);
    }

    /**
     * Seeded runs of Poisson sampling with about nine samples behind the
     * estimate, as 200,000 objects of 24 bytes get at 512 KiB: the range
     * covers the truth in at least 95% of them (the exact range is
     * conservative), where two standard errors fall short, and is no wider
     * than it needs to be.
     */
    @Test
    public void theRangeCoversTheTruthWhereTwoStandardErrorsFallShort() {
        double weight = 1 / -Math.expm1(-24.0 / (512 * 1024));
        double truth = 200_000;
        double mean = truth / weight;
        Random random = new Random(20270105);
        int runs = 2000;
        int covered = 0;
        int coveredBySe = 0;
        for (int run = 0; run < runs; run++) {
            int samples = poisson(random, mean);
            double estimate = samples * weight;
            double variance = samples * weight * (weight - 1);
            double[] range = PoissonRange.of(estimate, variance);
            if (range[0] <= truth && truth <= range[1]) covered++;
            if (Math.abs(estimate - truth) <= 2 * Math.sqrt(variance)) coveredBySe++;
        }
        assertTrue("covered " + covered, covered >= runs * 95 / 100 && covered <= runs * 99 / 100);
        assertTrue("two standard errors covered " + coveredBySe, coveredBySe < covered);
    }

    private static int poisson(Random random, double mean) {
        double limit = Math.exp(-mean);
        double product = random.nextDouble();
        int count = 0;
        while (product > limit) {
            product *= random.nextDouble();
            count++;
        }
        return count;
    }

    @Test
    public void threeSamplesOfSmallObjectsAreTooFewWhereOneOfALargeObjectIsNot() {
        double small = 21846;
        assertTrue(new SampleError(3, 3 * small * (small - 1), 0).thin(Math.round(3 * small)));
        assertFalse(new SampleError(4, 4 * small * (small - 1), 0).thin(Math.round(4 * small)));
        double large = 1 / -Math.expm1(-8.0); // an object eight intervals long
        assertFalse(new SampleError(1, large * (large - 1), 0).thin(1));
        String thin = new SampleError(2, 2 * small * (small - 1), 0).text(43692, 1048608);
        assertEquals("too few samples to say (2 samples)", thin);
    }

    @Test
    public void errorsAreReadFromTheEndOfALineAndBadFiguresAreNone() {
        FieldCutter fields = new FieldCutter("odd type name[] 9 4.2e9 2.5e12", ' ');
        SampleError error = SampleError.cut(fields);
        assertEquals(9, error.samples);
        assertEquals(4.2e9, error.countVariance, 0);
        assertEquals("odd type name[]", fields.middle());
        for (String bad : new String[] {"t 9 -1 0", "t 9 NaN 0", "t x 1 1", "t 9 1 Infinity", "t 1 1"}) {
            assertEquals(bad, null, SampleError.cut(new FieldCutter(bad, ' ')));
        }
    }
}
