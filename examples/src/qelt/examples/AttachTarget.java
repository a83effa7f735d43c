package qelt.examples;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;

/**
 * A running service to attach to: a pool of three threads whose work is split 50/30/20 between three
 * methods from the start until it is told to finish. It is steered by files in a control folder, which
 * it polls: once its workers have worked a second it writes {@code ready}, their names a line each;
 * when {@code keep} appears it keeps exactly {@link #KEPT} new {@link Kept} objects and writes
 * {@code kept}; when {@code finish} appears it stops its workers, prints one line and ends.
 *
 * <p>It kept {@link #KEPT_BEFORE} objects of the same class at its start: a heap table begun by a
 * later attach holds only the others. Those are made on a thread of their own, started when asked:
 * on JDK 17 a thread that ran before an attach has its next allocation sample point drawn already,
 * 512 KiB on on average, and what it allocates before it gets there is not seen.
 *
 * <p>Usage: AttachTarget control-folder
 */
public final class AttachTarget {
    private AttachTarget() {}

    static final int WORKERS = 3;
    static final int KEPT = 12_345;
    static final int KEPT_BEFORE = 100;
    private static final long WARM_UP_MILLIS = 1000;
    private static final long POLL_MILLIS = 20;

    /** A class nothing but this program allocates. */
    static final class Kept {
        final int index;

        Kept(int index) {
            this.index = index;
        }
    }

    static Kept[] keptBefore, keptAfter;
    private static volatile boolean finished;

    public static void main(String[] args) throws Exception {
        File control = new File(args[0]);
        keptBefore = keep(KEPT_BEFORE);
        ExecutorService pool = Executors.newFixedThreadPool(WORKERS);
        String[] names = new String[WORKERS];
        CountDownLatch started = new CountDownLatch(WORKERS);
        for (int i = 0; i < WORKERS; i++) {
            int index = i;
            pool.execute(() -> {
                names[index] = Thread.currentThread().getName();
                started.countDown();
                work();
            });
        }
        started.await();
        Thread.sleep(WARM_UP_MILLIS);
        write(control, "ready", String.join("\n", names) + "\n");
        while (!new File(control, "finish").exists()) {
            if (keptAfter == null && new File(control, "keep").exists()) {
                Thread keeper = new Thread(() -> keptAfter = keep(KEPT), "keeper");
                keeper.start();
                keeper.join();
                write(control, "kept", keptAfter.length + "\n");
            }
            Thread.sleep(POLL_MILLIS);
        }
        finished = true;
        pool.shutdown();
        if (!pool.awaitTermination(1, TimeUnit.MINUTES)) throw new IllegalStateException("the workers did not end");
        int kept = keptAfter == null ? 0 : keptAfter.length;
        System.out.println("attach target: " + WORKERS + " workers done, " + kept + " objects kept");
    }

    static void work() {
        while (!finished) {
            fifty();
            thirty();
            twenty();
        }
    }

    static long fifty() {
        return Work.units(5, 5);
    }

    static long thirty() {
        return Work.units(3, 3);
    }

    static long twenty() {
        return Work.units(2, 2);
    }

    static Kept[] keep(int count) {
        Kept[] made = new Kept[count];
        for (int i = 0; i < count; i++) made[i] = new Kept(i);
        return made;
    }

    /** Written whole under a temporary name and renamed, so that a reader never sees part of it. */
    private static void write(File control, String name, String text) throws IOException {
        File partial = new File(control, name + ".partial");
        Files.write(partial.toPath(), text.getBytes(StandardCharsets.UTF_8));
        Files.move(partial.toPath(), new File(control, name).toPath(), StandardCopyOption.ATOMIC_MOVE);
    }
}
