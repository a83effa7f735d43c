package qelt.trace;

import java.util.Arrays;

/**
 * The heap histogram at shut-down, once the objects that are already dead
 * have left it. The JVM reports freed objects some time after a collection
 * (on JDK 17 the first arrive about 0.4 s after it, the last about 2 s), so
 * after asking for a full collection this polls until two histograms in a
 * row agree - and, while nothing has been freed yet, until a quiet spell has
 * passed - or a few seconds are up.
 */
final class HeapSettler {
    private HeapSettler() {}

    private static final long POLL_MS = 250;
    private static final long QUIET_MS = 2000;
    private static final long LIMIT_MS = 5000;

    static byte[] settledHistogram(long minAge) {
        byte[] before = histogram(minAge);
        if (before.length == 0) return before; // nothing tracked: no collection needed
        System.gc();
        long start = System.nanoTime();
        byte[] previous = null;
        while (true) {
            sleep(POLL_MS);
            byte[] current = histogram(minAge);
            long elapsed = (System.nanoTime() - start) / 1_000_000L;
            boolean steady = previous != null && Arrays.equals(previous, current);
            boolean freed = !Arrays.equals(before, current);
            if ((steady && (freed || elapsed >= QUIET_MS)) || elapsed >= LIMIT_MS) return current;
            previous = current;
        }
    }

    private static byte[] histogram(long minAge) {
        return Bytes.orEmpty(Trace.getHeapInfo(minAge));
    }

    private static void sleep(long milliseconds) {
        try {
            Thread.sleep(milliseconds);
        } catch (InterruptedException interrupted) {
            Thread.currentThread().interrupt();
        }
    }
}
