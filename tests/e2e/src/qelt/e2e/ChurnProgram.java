package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;

/**
 * The target of the restart cycles, run inside the profiled JVM: a few threads allocate without pause,
 * each replacing items of a ring of its own, so that every young collection frees many tagged objects
 * and the JVM's service thread is posting frees most of the time. Steered by files in its control
 * folder: it writes {@code ready} once its rings are full; on {@code keep} its allocators pause, and it
 * keeps exactly {@link #KEPT} new {@link Kept} objects and writes {@code kept}; on {@code finish} it
 * prints one line and ends.
 *
 * <p>Usage: ChurnProgram control-folder
 */
public final class ChurnProgram {
    private ChurnProgram() {}

    static final int ALLOCATORS = 3;
    static final int RING = 20_000;
    static final int KEPT = 4_321;
    private static final long POLL_MILLIS = 20;

    static final class Item {
        final long value;
        final byte[] payload;

        Item(long value) {
            this.value = value;
            this.payload = new byte[8 + (int) (value & 31)];
        }
    }

    /** A class nothing but this program allocates, kept when asked. */
    static final class Kept {
        final int index;

        Kept(int index) {
            this.index = index;
        }
    }

    private static volatile boolean running = true, paused;
    private static volatile long sink;
    static Kept[] kept;

    public static void main(String[] args) throws Exception {
        File control = new File(args[0]);
        List<Thread> allocators = new ArrayList<>();
        for (int i = 0; i < ALLOCATORS; i++) {
            int seed = i;
            Thread thread = new Thread(() -> allocate(seed), "allocator-" + i);
            thread.start();
            allocators.add(thread);
        }
        write(control, "ready", "ready\n");
        while (!new File(control, "finish").exists()) {
            if (kept == null && new File(control, "keep").exists()) {
                paused = true;
                Thread keeper = new Thread(() -> kept = keep(), "keeper");
                keeper.start();
                keeper.join();
                write(control, "kept", kept.length + "\n");
            }
            Thread.sleep(POLL_MILLIS);
        }
        running = false;
        for (Thread thread : allocators) thread.join();
        System.out.println("churn: " + ALLOCATORS + " allocators done, " + (kept == null ? 0 : kept.length) + " kept");
    }

    private static void allocate(int seed) {
        Item[] ring = new Item[RING];
        Random random = new Random(seed);
        while (running) {
            if (paused) {
                pause();
                continue;
            }
            for (int i = 0; i < 1000; i++) {
                ring[random.nextInt(RING)] = new Item(random.nextLong());
                sink += new StringBuilder().append(random.nextInt()).length();
            }
        }
        sink += ring.length;
    }

    private static Kept[] keep() {
        Kept[] made = new Kept[KEPT];
        for (int i = 0; i < made.length; i++) made[i] = new Kept(i);
        return made;
    }

    private static void pause() {
        try {
            Thread.sleep(POLL_MILLIS);
        } catch (InterruptedException ignored) {
            // go on
        }
    }

    private static void write(File control, String name, String text) throws IOException {
        File partial = new File(control, name + ".partial");
        Files.write(partial.toPath(), text.getBytes(StandardCharsets.UTF_8));
        Files.move(partial.toPath(), new File(control, name).toPath(), StandardCopyOption.ATOMIC_MOVE);
    }
}
