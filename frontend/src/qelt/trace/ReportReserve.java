package qelt.trace;

/**
 * Heap kept back for the end of a program that dies of OutOfMemoryError with
 * its heap full. Without it the JVM cannot even reach its shut-down (the
 * thread that runs the shutdown hooks is a java.lang.Thread made then), and
 * each report comes from the agent as one Java array. The front end takes it
 * when it is initialised; it is let go when the program's main thread ends
 * with the heap nearly full (the agent's host tells it), and in any case
 * first thing at shut-down, before any class of
 * the writer is loaded (loading one needs heap too).
 *
 * <p>Its size: 4 MiB, no more than a sixteenth of a small heap, but at least
 * one region of G1's default size (1 MiB up to a 2 GiB heap, 32 MiB above
 * 32 GiB) and a whole number of them. G1 allocates only in free regions:
 * room freed inside a region that also holds live objects is no use to the
 * JVM's way out. The array's header is taken off, so the array fills its
 * regions and does not spill into one more. The cost: the program has that
 * much less heap (a sixteenth of a 64 MiB heap, 0.1 % of a 4 GiB one),
 * zeroed once at start-up.
 */
final class ReportReserve {
    static final long MOST = 4L << 20;
    /** A byte array's header on a 64-bit JVM. */
    static final int ARRAY_HEADER = 16;
    private static final long SMALLEST_REGION = 1L << 20, LARGEST_REGION = 32L << 20;
    /** G1 aims at this many regions when it sizes them. */
    private static final long REGIONS = 2048;

    private byte[] held;

    ReportReserve(long maxHeap) {
        try {
            held = new byte[size(maxHeap)];
        } catch (OutOfMemoryError noRoom) {
            // A heap that cannot spare it even at start-up: the reports get what is left at exit.
        }
    }

    /** The bytes to hold for a heap of at most maxHeap bytes (Runtime.maxMemory). */
    static int size(long maxHeap) {
        long region = regionSize(maxHeap);
        long wanted = Math.min(MOST, maxHeap / 16) / region * region;
        return (int) (Math.max(region, wanted) - ARRAY_HEADER);
    }

    /** G1's region size when the flags do not set it: a 2048th of the heap, rounded up to a power of two. */
    static long regionSize(long maxHeap) {
        long share = Math.max(SMALLEST_REGION, maxHeap / REGIONS);
        long region = Long.highestOneBit(share);
        return Math.min(LARGEST_REGION, region < share ? region << 1 : region);
    }

    /** The bytes held now: 0 once released. */
    int held() {
        byte[] array = held;
        return array == null ? 0 : array.length;
    }

    void release() {
        held = null;
    }

    /**
     * The program's main thread has ended, with room bytes still free by the
     * JVM's count. The reserve goes unless a quarter of the heap is free: then
     * the heap is not what stops the program, whose other threads may well
     * carry on, and it is kept for the end. The room the JVM counts includes space
     * it cannot allocate from (the ends of G1's regions, a survivor space),
     * hence no finer test.
     */
    void heapExhausted(long maxHeap, long room) {
        if (room < maxHeap / 4) release();
    }
}
