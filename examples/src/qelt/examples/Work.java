package qelt.examples;

/** Units of pure CPU work that the JIT cannot optimise away. */
final class Work {
    private Work() {}

    /** Written, so that the work is not optimised away; never read for a result. */
    static volatile long sink;

    /** About the same time for every call with the same count; the result depends on the seed alone. */
    static long units(int count, long seed) {
        long x = seed | 1;
        for (int unit = 0; unit < count; unit++) {
            for (long i = 0; i < 250_000; i++) x = x * 6364136223846793005L + 1442695040888963407L ^ (x >>> 29);
        }
        sink = x;
        return x;
    }
}
