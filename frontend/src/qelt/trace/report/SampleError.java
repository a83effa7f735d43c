package qelt.trace.report;

/**
 * The sampling error of a heap estimate: the records behind it and the sums
 * that estimate the variance of its count and bytes, as the agent gives them
 * with heap sampling ("samples countVariance bytesVariance"). The page
 * states each estimate with its 95% range from the Poisson count of its
 * samples (PoissonRange).
 */
final class SampleError {
    /**
     * A range whose top is more than this many times its bottom does not
     * even tell the order of magnitude: the estimate then has too few
     * samples to say anything. For objects far below the interval that is
     * 3 samples or fewer (at 3 the range is 0.6 to 8.8 times the weight of
     * a sample, at 4 it is 1.1 to 10.2).
     */
    static final double WIDEST_RANGE = 10;

    /** What the page says of the ranges it shows. */
    static final String PAGE_NOTE = "Each estimate is given with its 95% range, from the Poisson count of the"
            + " samples behind it: the range covers the true number at least 95% of the time. An estimate whose"
            + " range spans more than " + (int) WIDEST_RANGE + " times (3 samples of small objects, or fewer) has"
            + " too few samples to say how many there are.";

    final long samples;
    final double countVariance;
    final double bytesVariance;

    SampleError(long samples, double countVariance, double bytesVariance) {
        this.samples = samples;
        this.countVariance = countVariance;
        this.bytesVariance = bytesVariance;
    }

    SampleError plus(SampleError other) {
        return new SampleError(samples + other.samples, countVariance + other.countVariance,
                bytesVariance + other.bytesVariance);
    }

    /** The 95% range of an estimate of this many objects: [low, high], whole objects. */
    long[] countRange(long objects) {
        return whole(PoissonRange.of(objects, countVariance));
    }

    long[] bytesRange(long bytes) {
        return whole(PoissonRange.of(bytes, bytesVariance));
    }

    private static long[] whole(double[] range) {
        return new long[] {(long) Math.floor(range[0]), (long) Math.ceil(range[1])};
    }

    /** Too few samples to say anything of an estimate of this many objects: a range wider than WIDEST_RANGE. */
    boolean thin(long objects) {
        double[] range = PoissonRange.of(objects, countVariance);
        return range[1] > WIDEST_RANGE * range[0];
    }

    /**
     * The error as the page reads it: [samples, low objects, high objects,
     * low bytes, high bytes, too few samples]; null for none.
     */
    static void write(JsonWriter json, SampleError error, long objects, long bytes) {
        if (error == null) {
            json.value((String) null);
            return;
        }
        long[] count = error.countRange(objects);
        long[] size = error.bytesRange(bytes);
        json.beginArray().value(error.samples).value(count[0]).value(count[1]).value(size[0]).value(size[1]);
        json.value(error.thin(objects)).endArray();
    }

    /** "95% range 180 to 260 objects, 4320 to 6240 bytes (9 samples)", or that the samples are too few. */
    String text(long objects, long bytes) {
        String samplesText = samples + (samples == 1 ? " sample" : " samples");
        if (thin(objects)) return "too few samples to say (" + samplesText + ")";
        long[] count = countRange(objects);
        long[] size = bytesRange(bytes);
        return "95% range " + count[0] + " to " + count[1] + " objects, " + size[0] + " to " + size[1] + " bytes ("
                + samplesText + ")";
    }

    /** The errors of all the types, each sampled on its own; null for none. */
    static SampleError total(Iterable<SampleError> errors) {
        SampleError total = null;
        for (SampleError error : errors) total = total == null ? error : total.plus(error);
        return total;
    }

    /** The three numbers cut from the end of a line; null where they are not there. */
    static SampleError cut(FieldCutter fields) {
        Double bytesVariance = variance(fields.last());
        Double countVariance = variance(fields.last());
        Long samples = FieldCutter.number(fields.last());
        if (samples == null || countVariance == null || bytesVariance == null) return null;
        return new SampleError(samples.longValue(), countVariance.doubleValue(), bytesVariance.doubleValue());
    }

    private static Double variance(String field) {
        if (field == null || field.isEmpty()) return null;
        try {
            double value = Double.parseDouble(field);
            return value >= 0 && !Double.isInfinite(value) ? value : null;
        } catch (NumberFormatException notANumber) {
            return null;
        }
    }
}
