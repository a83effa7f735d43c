import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.util.Map;
import java.util.concurrent.ConcurrentSkipListMap;

/**
 * Each worker thread's own CPU time, read by the thread as it ends (a thread's
 * CPU time cannot be read once it is gone), printed as "thread cpu ms NAME MS"
 * so that the benchmark can set a thread's samples against its CPU.
 */
final class ThreadCpu {
    private static final ThreadMXBean THREADS = ManagementFactory.getThreadMXBean();
    private static final Map<String, Double> MILLIS = new ConcurrentSkipListMap<>();

    private ThreadCpu() {}

    /** A started thread of this name that runs the work and then records its CPU. */
    static Thread start(String name, Runnable work) {
        Thread thread = new Thread(() -> {
            work.run();
            MILLIS.put(Thread.currentThread().getName(), THREADS.getCurrentThreadCpuTime() / 1e6);
        }, name);
        thread.start();
        return thread;
    }

    static void joinAndPrint(Thread... threads) throws InterruptedException {
        for (Thread thread : threads) thread.join();
        MILLIS.forEach((name, ms) -> System.out.printf("thread cpu ms %s %.1f%n", name, ms));
    }
}
