/**
 * A program of the size people profile: four threads allocating twelve
 * objects an iteration (a chain of eleven nodes and an int[4]) and keeping
 * the last 200,000 of them alive, on a heap of 2 GB, so that millions of
 * objects are allocated between two collections. Prints the live objects it
 * keeps at the end by type, for the heap's exact and estimated counts.
 */
public final class BigHeap {
    static final class Node {
        final long value;
        final Object next;
        Node(long value, Object next) { this.value = value; this.next = next; }
    }

    static final int THREADS = 4, KEPT = 200_000 / THREADS;
    static volatile long sink;
    static final Object[][] kept = new Object[THREADS][];

    public static void main(String[] args) throws InterruptedException {
        final long iterations = args.length > 0 ? Long.parseLong(args[0]) : 500_000;
        Thread[] workers = new Thread[THREADS];
        for (int t = 0; t < THREADS; t++) {
            final int index = t;
            workers[t] = new Thread(() -> churn(index, iterations), "busy-" + t);
            workers[t].start();
        }
        for (Thread worker : workers) worker.join();
        long nodes = 0, arrays = 0;
        for (Object[] ring : kept) {
            for (Object o : ring) {
                if (o instanceof int[]) arrays++;
                for (Object n = o; n instanceof Node; n = ((Node) n).next) nodes++;
            }
        }
        System.out.println("items " + iterations * THREADS * 12 + " live nodes " + nodes + " live arrays " + arrays);
    }

    static void churn(int index, long iterations) {
        Object[] ring = new Object[KEPT];
        kept[index] = ring;
        long sum = 0;
        for (long i = 0; i < iterations; i++) {
            Object chain = null;
            for (int k = 0; k < 11; k++) chain = new Node(i + k, chain);
            ring[(int) (i % KEPT)] = (i & 7) == 0 ? chain : new int[4];
            sum += ((Node) chain).value;
        }
        sink += sum;
    }
}
