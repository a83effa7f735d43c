package qelt.trace.report;

/**
 * The 95% range of a sampled estimate, from the Poisson count of its
 * samples. Sampled at a mean interval of bytes, the objects of a type are
 * recorded as a Poisson process: the count of samples n is Poisson, and the
 * estimate is about n times the weight of a sample. With a handful of
 * samples that count is skewed, and two standard errors drawn from it are
 * too narrow exactly when few samples fell: the truth then lies above the
 * range. The exact (Garwood) range of a Poisson mean, from the gamma
 * quantiles at n and n + 1, covers it at least 95% of the time whatever n.
 *
 * <p>Weights differ within a type (sizes vary, and the largest objects are
 * all but sure to be sampled), so the count is taken as the estimate's
 * effective number of samples, estimate^2 / variance, each weighing
 * variance / estimate: for objects far below the interval that is n samples
 * of their weight, for objects far above it, a count all but exact.
 */
final class PoissonRange {
    private PoissonRange() {}

    static final double LOWER_TAIL = 0.025;
    static final double UPPER_TAIL = 0.975;

    /** [low, high] around an estimate of this variance; the estimate itself, twice, when the variance is 0. */
    static double[] of(double estimate, double variance) {
        if (!(variance > 0) || !(estimate > 0)) return new double[] {estimate, estimate};
        double weight = variance / estimate;
        double samples = estimate / weight;
        return new double[] {weight * gammaQuantile(samples, LOWER_TAIL),
            weight * gammaQuantile(samples + 1, UPPER_TAIL)};
    }

    /** The p-quantile of the gamma distribution of this shape and scale 1. */
    static double gammaQuantile(double shape, double p) {
        // Far beyond a few hundred samples the Wilson-Hilferty form is exact to a few parts in a million.
        double guess = wilsonHilferty(shape, p);
        if (shape > 400) return guess;
        double low = 0;
        double high = Math.max(guess, shape) * 2 + 10;
        while (lowerGamma(shape, high) < p) high *= 2;
        double x = guess > low && guess < high ? guess : (low + high) / 2;
        // Newton's steps, kept within a bracket that bisection narrows when a step leaves it.
        for (int i = 0; i < 100; i++) {
            double f = lowerGamma(shape, x) - p;
            if (f < 0) low = x;
            else high = x;
            double density = Math.exp((shape - 1) * Math.log(x) - x - logGamma(shape));
            double next = density > 0 ? x - f / density : Double.NaN;
            if (!(next > low && next < high)) next = (low + high) / 2;
            if (Math.abs(next - x) <= 1e-10 * Math.max(1, x)) return next;
            x = next;
        }
        return x;
    }

    private static double wilsonHilferty(double shape, double p) {
        double z = normalQuantile(p);
        double c = 1 / (9 * shape);
        double cube = 1 - c + z * Math.sqrt(c);
        return shape * Math.max(cube, 1e-3) * Math.max(cube, 1e-3) * Math.max(cube, 1e-3);
    }

    /** The standard normal quantile (Acklam's rational form, to about 1e-9). */
    static double normalQuantile(double p) {
        double[] a = {-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02, 1.383577518672690e+02,
            -3.066479806614716e+01, 2.506628277459239e+00};
        double[] b = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02, 6.680131188771972e+01,
            -1.328068155288572e+01};
        double[] c = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00, -2.549732539343734e+00,
            4.374664141464968e+00, 2.938163982698783e+00};
        double[] d = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00, 3.754408661907416e+00};
        if (p < 0.02425) {
            double q = Math.sqrt(-2 * Math.log(p));
            return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5])
                    / ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
        }
        if (p > 1 - 0.02425) return -normalQuantile(1 - p);
        double q = p - 0.5;
        double r = q * q;
        return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q
                / (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
    }

    /** The regularized lower incomplete gamma function P(shape, x). */
    static double lowerGamma(double shape, double x) {
        if (x <= 0) return 0;
        double front = Math.exp(shape * Math.log(x) - x - logGamma(shape));
        if (x < shape + 1) {
            double term = 1 / shape;
            double sum = term;
            for (int n = 1; n < 10_000 && Math.abs(term) > Math.abs(sum) * 1e-15; n++) {
                term *= x / (shape + n);
                sum += term;
            }
            return Math.min(1, sum * front);
        }
        // The continued fraction of the upper function (modified Lentz).
        double tiny = 1e-300;
        double b = x + 1 - shape;
        double c = 1 / tiny;
        double d = 1 / b;
        double h = d;
        for (int i = 1; i < 10_000; i++) {
            double an = -i * (i - shape);
            b += 2;
            d = an * d + b;
            if (Math.abs(d) < tiny) d = tiny;
            c = b + an / c;
            if (Math.abs(c) < tiny) c = tiny;
            d = 1 / d;
            double step = d * c;
            h *= step;
            if (Math.abs(step - 1) < 1e-15) break;
        }
        return Math.max(0, 1 - front * h);
    }

    /** ln Gamma(x) for x > 0 (Lanczos, g = 7, to about 1e-15). */
    static double logGamma(double x) {
        double[] g = {0.99999999999980993, 676.5203681218851, -1259.1392167224028, 771.32342877765313,
            -176.61502916214059, 12.507343278686905, -0.13857109526572012, 9.9843695780195716e-6,
            1.5056327351493116e-7};
        if (x < 0.5) return Math.log(Math.PI / Math.abs(Math.sin(Math.PI * x))) - logGamma(1 - x);
        x -= 1;
        double sum = g[0];
        for (int i = 1; i < g.length; i++) sum += g[i] / (x + i);
        double t = x + 7.5;
        return 0.5 * Math.log(2 * Math.PI) + (x + 0.5) * Math.log(t) - t + Math.log(sum);
    }
}
