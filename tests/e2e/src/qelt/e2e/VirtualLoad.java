package qelt.e2e;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.atomic.LongAdder;

/**
 * Virtual threads that allocate and sleep, and as many that wait on a latch,
 * then an idle main: the JDK's service threads for virtual threads (the
 * unblocker, the carriers with nothing to run) sit in waits through the
 * idle end. Built for Java 11, so virtual threads are reached by reflection;
 * a JDK without them ends with status 3.
 */
public final class VirtualLoad {
    private VirtualLoad() {}

    static final int NO_VIRTUAL_THREADS = 3;
    static final long IDLE_MILLIS = 500;
    private static final LongAdder BYTES = new LongAdder();

    public static void main(String[] args) throws Exception {
        int threads = Integer.parseInt(args[0]);
        ExecutorService executor;
        try {
            executor = (ExecutorService) Executors.class.getMethod("newVirtualThreadPerTaskExecutor").invoke(null);
        } catch (NoSuchMethodException old) {
            System.out.println("no virtual threads on Java " + System.getProperty("java.version"));
            System.exit(NO_VIRTUAL_THREADS);
            return;
        }
        CountDownLatch release = new CountDownLatch(1);
        List<Future<?>> futures = new ArrayList<>(threads);
        for (int i = 0; i < threads; i++) {
            final int size = 64 + (i & 63);
            boolean waits = (i & 1) == 0;
            futures.add(executor.submit(() -> {
                if (waits) {
                    release.await();
                    return null;
                }
                for (int round = 0; round < 5; round++) {
                    BYTES.add(new byte[size].length);
                    Thread.sleep(1);
                }
                return null;
            }));
        }
        release.countDown();
        for (Future<?> future : futures) future.get();
        executor.shutdown();
        Thread.sleep(IDLE_MILLIS);
        System.out.println("virtual done " + threads + " " + (BYTES.sum() > 0));
    }
}
