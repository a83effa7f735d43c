package qelt.examples;

/**
 * Threads whose work is split 60/30/10 between three methods, beside a
 * thread that only sleeps and one that only waits.
 *
 * <p>Usage: Shares [milliseconds of work, default 3000]
 */
public final class Shares {
    private Shares() {}

    private static final int WORKERS = 3;

    public static void main(String[] args) throws InterruptedException {
        long millis = args.length > 0 ? Long.parseLong(args[0]) : 3000;
        Object never = new Object();
        Thread sleeper = new Thread(Shares::sleepForever, "idle-sleeper");
        Thread waiter = new Thread(() -> waitOn(never), "idle-waiter");
        sleeper.setDaemon(true);
        waiter.setDaemon(true);
        sleeper.start();
        waiter.start();
        long deadline = System.nanoTime() + millis * 1_000_000L;
        Thread[] workers = new Thread[WORKERS];
        for (int i = 0; i < WORKERS; i++) {
            workers[i] = new Thread(() -> work(deadline), "worker-" + i);
            workers[i].start();
        }
        for (Thread worker : workers) worker.join();
        System.out.println("shares done");
    }

    static void work(long deadline) {
        while (System.nanoTime() < deadline) {
            sixty();
            thirty();
            ten();
        }
    }

    static long sixty() {
        return Work.units(6, 6);
    }

    static long thirty() {
        return Work.units(3, 3);
    }

    static long ten() {
        return Work.units(1, 1);
    }

    static void sleepForever() {
        try {
            Thread.sleep(Long.MAX_VALUE);
        } catch (InterruptedException ignored) {
            // a daemon: ends with the JVM
        }
    }

    static void waitOn(Object monitor) {
        synchronized (monitor) {
            try {
                monitor.wait();
            } catch (InterruptedException ignored) {
                // a daemon: ends with the JVM
            }
        }
    }
}
