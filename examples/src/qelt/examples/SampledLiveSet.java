package qelt.examples;

/**
 * Keeps 50,000 short[1000] and 200,000 int[150] alive at exit, among much
 * garbage: about 220 MB live, enough for a heap sampled every 64 KiB to see
 * some 1,500 of each and estimate both counts to a few percent. Run with
 * -Xmx1g.
 */
public final class SampledLiveSet {
    private SampledLiveSet() {}

    static final int SHORTS = 50_000;
    static final int INTS = 200_000;

    static short[][] shorts;
    static int[][] ints;

    public static void main(String[] args) {
        long garbage = 0;
        shorts = new short[SHORTS][];
        ints = new int[INTS][];
        for (int i = 0; i < INTS; i++) {
            if (i % 4 == 0) shorts[i / 4] = makeShorts();
            ints[i] = makeInts();
            garbage += churn(i);
        }
        System.out.println(new StringBuilder("live: ").append(SHORTS).append(" short[], ").append(INTS)
                .append(" int[]; churned ").append(garbage));
    }

    static short[] makeShorts() {
        return new short[1000];
    }

    static int[] makeInts() {
        return new int[150];
    }

    /** Small objects that die at once, and now and then a large one. */
    static long churn(int i) {
        long sum = 0;
        for (int k = 0; k < 20; k++) sum += new long[4 + k % 4].length;
        if (i % 100 == 0) sum += new byte[64 * 1024].length;
        return sum;
    }
}
