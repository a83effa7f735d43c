import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.util.ArrayList;
import java.util.List;

/**
 * Each worker thread's own CPU time, read by the thread as it ends (a thread's
 * CPU time cannot be read once it is gone), printed as "thread cpu ms NAME MS"
 * so that the benchmark can set a thread's samples against its CPU. The end
 * stores one long into a slot taken at the start: nothing is allocated or
 * initialised there, which a sample could land in.
 */
final class ThreadCpu {
    private static final ThreadMXBean THREADS = ManagementFactory.getThreadMXBean();
    private static final List<String> NAMES = new ArrayList<>();
    private static final long[] NANOS = new long[64];

    private ThreadCpu() {}

    /** A started thread of this name that runs the work and then records its CPU. */
    static synchronized Thread start(String name, Runnable work) {
        int slot = NAMES.size();
        NAMES.add(name);
        Thread thread = new Thread(() -> {
            work.run();
            NANOS[slot] = THREADS.getCurrentThreadCpuTime();
        }, name);
        thread.start();
        return thread;
    }

    static void joinAndPrint(Thread... threads) throws InterruptedException {
        for (Thread thread : threads) thread.join();
        synchronized (ThreadCpu.class) {
            for (int slot = 0; slot < NAMES.size(); slot++)
                System.out.printf("thread cpu ms %s %.1f%n", NAMES.get(slot), NANOS[slot] / 1e6);
        }
    }
}
