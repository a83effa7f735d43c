package qelt.e2e;

import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.locks.LockSupport;

/**
 * Threads that spin known CPU times, each told by its own clock: two of one
 * name, and one that is still alive (parked) when the JVM exits. Each
 * prints "thread NAME cpu NANOS", its CPU time as ThreadMXBean gives it,
 * once it has spun; the ones that end do so right after.
 */
public final class OwnClockProgram {
    private OwnClockProgram() {}

    /** Names and the CPU milliseconds each spins; the last is alive at the exit. */
    static final String[][] THREADS = {
        {"spin-short", "300"}, {"spin-long", "1200"}, {"twin", "400"}, {"twin", "800"}, {"spin-live", "600"},
    };

    private static final ThreadMXBean BEAN = ManagementFactory.getThreadMXBean();
    private static volatile long sink;

    public static void main(String[] args) throws InterruptedException {
        List<Thread> ending = new ArrayList<>();
        for (int i = 0; i < THREADS.length; i++) {
            long target = Long.parseLong(THREADS[i][1]) * 1_000_000L;
            boolean live = i == THREADS.length - 1;
            Thread thread = new Thread(() -> spinAndTell(target, live), THREADS[i][0]);
            thread.setDaemon(live);
            thread.start();
            if (!live) ending.add(thread);
        }
        for (Thread thread : ending) thread.join();
        synchronized (OwnClockProgram.class) {
            while (told < THREADS.length) OwnClockProgram.class.wait();
        }
        System.out.println("own clocks done");
    }

    private static int told;

    private static void spinAndTell(long target, boolean stayAlive) {
        long x = 1;
        while (BEAN.getCurrentThreadCpuTime() < target) {
            for (int i = 0; i < 20_000; i++) x = x * 6364136223846793005L + 1442695040888963407L;
        }
        sink = x;
        synchronized (OwnClockProgram.class) {
            System.out.println("thread " + Thread.currentThread().getName() + " cpu " + BEAN.getCurrentThreadCpuTime());
            told++;
            OwnClockProgram.class.notifyAll();
        }
        while (stayAlive) LockSupport.park();
    }
}
