package qelt.examples;

import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.locks.LockSupport;

/**
 * Many threads doing the same work at once, far more than the cores: each runs {@code Work.units}
 * from one start to one deadline, the same for all. Arguments: the number of threads and the
 * milliseconds of work. Prints the least, the mean and the most CPU time a thread took, which the
 * scheduler shares out, and for each thread the milliseconds from its first run after the start to
 * the deadline (the time it was runnable) and the CPU milliseconds it used.
 */
public final class ManyThreads {
    private ManyThreads() {}

    /** Made before the threads, which would all wait for its class to be initialised. */
    private static final ThreadMXBean bean = ManagementFactory.getThreadMXBean();

    public static void main(String[] args) throws InterruptedException {
        int threads = Integer.parseInt(args[0]);
        long millis = Long.parseLong(args[1]);
        // Each thread sleeps until the start on a timer of its own: the kernel wakes them all at
        // once. Woken one by one instead (unparked, or by a latch), the last would wait seconds
        // for the waker, who shares the cores with all those already running.
        long start = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(1000 + threads);
        long deadline = start + TimeUnit.MILLISECONDS.toNanos(millis);
        List<Thread> started = new ArrayList<>();
        long[] cpuNanos = new long[threads];
        long[] runnableNanos = new long[threads];
        for (int i = 0; i < threads; i++) {
            int index = i;
            Thread thread = new Thread(() -> {
                sleepUntil(start);
                runnableNanos[index] = Math.max(0, deadline - System.nanoTime());
                cpuNanos[index] = busy(index, deadline);
            }, String.format("busy-%04d", i));
            thread.start();
            started.add(thread);
        }
        for (Thread thread : started) thread.join();
        long[] sorted = cpuNanos.clone();
        Arrays.sort(sorted);
        System.out.printf("cpu ms per thread: least %d, tenth %d, median %d, ninetieth %d, most %d, mean %d%n",
                sorted[0] / 1_000_000, sorted[threads / 10] / 1_000_000, sorted[threads / 2] / 1_000_000,
                sorted[threads * 9 / 10] / 1_000_000, sorted[threads - 1] / 1_000_000,
                Arrays.stream(sorted).sum() / threads / 1_000_000);
        for (int i = 0; i < threads; i++)
            System.out.printf("thread %s runnable %d cpu %d%n", started.get(i).getName(),
                    runnableNanos[i] / 1_000_000, cpuNanos[i] / 1_000_000);
        System.out.println("many threads done");
    }

    private static void sleepUntil(long instant) {
        for (long left; (left = instant - System.nanoTime()) > 0;) LockSupport.parkNanos(left);
    }

    /** The thread's CPU time in the work. */
    private static long busy(int seed, long deadline) {
        long cpuStart = bean.getCurrentThreadCpuTime();
        while (System.nanoTime() < deadline) Work.units(1, seed);
        return bean.getCurrentThreadCpuTime() - cpuStart;
    }
}
