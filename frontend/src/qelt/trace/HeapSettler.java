package qelt.trace;

/**
 * The heap histogram at shut-down, once the objects that are already dead
 * have left it: after a full collection, whose frees the agent has in hand
 * before it answers (on a JVM that reports them late it fetches them first).
 */
final class HeapSettler {
    private HeapSettler() {}

    static byte[] settledHistogram(long minAge) {
        byte[] before = histogram(minAge);
        if (before.length == 0) return before; // nothing tracked: no collection needed
        System.gc();
        return histogram(minAge);
    }

    private static byte[] histogram(long minAge) {
        return Bytes.orEmpty(Trace.getHeapInfo(minAge));
    }
}
