package qelt.trace;

/**
 * The heap histogram at shut-down, once the objects that are already dead
 * have left it. The agent's host on a current JDK collects the heap itself
 * before the reports are written, whatever the collector and its flags, and
 * says so in qelt.trace.exitCollection; where it could not collect, it says
 * in qelt.trace.heapNote what the counts include, and no collection is
 * asked for here (a concurrent collector that has stopped would never
 * answer). Otherwise (a JVM that offers JVMPI) a full collection is
 * requested here, whose frees the agent has in hand before it answers.
 */
final class HeapSettler {
    private HeapSettler() {}

    static final String COLLECTED_PROPERTY = "qelt.trace.exitCollection";
    static final String NOTE_PROPERTY = "qelt.trace.heapNote";

    static byte[] settledHistogram(long minAge) {
        byte[] before = histogram(minAge);
        if (before.length == 0 || collectedByHost()) return before;
        System.gc();
        return histogram(minAge);
    }

    private static boolean collectedByHost() {
        return System.getProperty(COLLECTED_PROPERTY) != null || System.getProperty(NOTE_PROPERTY) != null;
    }

    private static byte[] histogram(long minAge) {
        return Bytes.orEmpty(Trace.getHeapInfo(minAge));
    }
}
