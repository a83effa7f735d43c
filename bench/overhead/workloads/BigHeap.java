import java.util.*;

/**
 * Four threads allocate twelve objects per iteration (eleven Nodes, and an
 * int[4] seven times in eight), keeping 200,000 alive: the workload of heap
 * sampling. BigHeap 500000 allocates about 24 million objects.
 */
public class BigHeap {
    static final class Node { long a; Object b; Node(long a, Object b){this.a=a;this.b=b;} }
    public static void main(String[] x) throws Exception {
        final long iterations = Long.parseLong(x[0]);
        final int threads = 4, keep = 200_000 / threads;
        Thread[] ts = new Thread[threads];
        long t0 = System.nanoTime();
        for (int t = 0; t < threads; t++) {
            ts[t] = new Thread(() -> {
                Object[] kept = new Object[keep]; long sink = 0;
                for (long i = 0; i < iterations; i++) {
                    Object o = null;
                    for (int k = 0; k < 11; k++) o = new Node(i + k, o);
                    kept[(int) (i % keep)] = (i & 7) == 0 ? o : new int[4];
                    sink += ((Node) o).a;
                }
                if (sink == 42) System.out.println(sink);
            });
            ts[t].start();
        }
        for (Thread t : ts) t.join();
        System.out.printf("%.2f s for %d allocations%n", (System.nanoTime() - t0) / 1e9, iterations * threads * 12);
    }
}
