package qelt.e2e;

import java.io.IOException;
import java.io.InputStream;
import java.lang.reflect.Array;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.concurrent.atomic.AtomicLong;

/**
 * The program of the allocation-load test, run inside the profiled JVM: the allocation path under
 * everything that meets it at once. Eight threads allocate (objects, arrays of objects and of
 * primitives, clones, arrays of classes just defined), each keeping a ring of {@link Keeper}s alive;
 * one thread defines a class in a new loader over and over (each load through the class hook and the
 * front end, each new array class first met by an allocation, on whichever thread makes one); one
 * collects every 50 ms (the frees come in batches from the service thread); one starts a brief thread
 * every 5 ms; the main thread fetches the heap reports every 50 ms (each first brings in the frees the
 * JVM holds back). The test takes dumps meanwhile, and the schedule writes snapshots.
 *
 * <p>It writes "ready" in the working folder once everything runs; once the test writes "finish"
 * there, it stops the threads and prints "allocation-load: ..." with the counts. The rings stay alive
 * to the exit: heap.txt then holds exactly {@link #KEEPERS} Keepers.
 */
public final class AllocationLoadProgram {
    private AllocationLoadProgram() {}

    static final int ALLOCATORS = 8;
    static final int RING = 5_000;
    static final int KEEPERS = ALLOCATORS * RING;
    static final String KEEPER = AllocationLoadProgram.class.getName() + "$Keeper";
    private static final long FETCH_PAUSE_MS = 50, COLLECT_PAUSE_MS = 50, BRIEF_PAUSE_MS = 5;
    private static final int BURST = 2000;

    /** What the rings hold. */
    static final class Keeper {
        final long value;
        final Object[] links = new Object[2];

        Keeper(long value) {
            this.value = value;
        }
    }

    /** Cloned over and over: a clone is reported at its VM-made object's event on JDK 20 and later. */
    static final class Pair implements Cloneable {
        long first, second;

        @Override
        public Pair clone() {
            try {
                return (Pair) super.clone();
            } catch (CloneNotSupportedException impossible) {
                throw new AssertionError(impossible);
            }
        }
    }

    /** Defined afresh in a loader of its own, again and again. */
    public static final class Defined {
        public Object[] make(int count) {
            Defined[] made = new Defined[count];
            for (int i = 0; i < count; i++) made[i] = new Defined();
            return made;
        }
    }

    private static volatile boolean running = true;
    private static volatile Class<?> latestDefined = Defined.class;
    private static final AtomicLong classes = new AtomicLong(), collections = new AtomicLong(),
            briefThreads = new AtomicLong(), allocations = new AtomicLong();
    private static final Keeper[][] RINGS = new Keeper[ALLOCATORS][];
    static volatile long sink;

    public static void main(String[] args) throws Exception {
        byte[] definedClass = classFile(Defined.class);
        SoakProgram.Natives natives = new SoakProgram.Natives();
        List<Thread> workers = new ArrayList<>();
        for (int i = 0; i < ALLOCATORS; i++) {
            int ring = i;
            workers.add(start("allocator-" + i, () -> allocate(ring)));
        }
        workers.add(start("definer", () -> defineOverAndOver(definedClass)));
        workers.add(start("collector", AllocationLoadProgram::collectOften));
        workers.add(start("starter", AllocationLoadProgram::startBriefThreads));
        Files.write(Paths.get("ready"), new byte[0]);
        long rounds = 0;
        while (!Files.exists(Paths.get("finish"))) {
            rounds++;
            sink += natives.heapInfo().length();
            String sites = natives.allocationSites(KEEPER);
            sink += sites == null ? 0 : sites.length();
            Thread.sleep(FETCH_PAUSE_MS);
        }
        running = false;
        for (Thread worker : workers) worker.join();
        System.out.println("allocation-load: rounds=" + rounds + " classes=" + classes + " collections=" + collections
                + " briefThreads=" + briefThreads + " allocations=" + allocations);
    }

    private static Thread start(String name, Runnable body) {
        Thread thread = new Thread(body, name);
        thread.start();
        return thread;
    }

    private static byte[] classFile(Class<?> type) throws IOException {
        String name = type.getName().replace('.', '/') + ".class";
        try (InputStream in = AllocationLoadProgram.class.getClassLoader().getResourceAsStream(name)) {
            if (in == null) throw new IOException("no " + name + " on the class path");
            return in.readAllBytes();
        }
    }

    private static void allocate(int index) {
        Keeper[] ring = new Keeper[RING];
        for (int i = 0; i < RING; i++) ring[i] = new Keeper(i);
        RINGS[index] = ring;
        Random random = new Random(index);
        Pair pair = new Pair();
        int[] numbers = new int[16];
        while (running) {
            for (int i = 0; i < BURST; i++) {
                Keeper kept = new Keeper(random.nextLong());
                kept.links[0] = pair.clone();
                kept.links[1] = numbers.clone();
                ring[random.nextInt(RING)] = kept;
                sink += new StringBuilder().append(random.nextInt()).toString().length();
                sink += new byte[random.nextInt(512)].length;
            }
            // An array of the class defined last, its array class maybe made here first.
            sink += Array.getLength(Array.newInstance(latestDefined, 2));
            allocations.addAndGet(BURST);
        }
    }

    /** A loader that defines the one class itself and leaves every other to its parent. */
    private static final class OwnLoader extends ClassLoader {
        private final byte[] classFile;

        OwnLoader(byte[] classFile) {
            super(AllocationLoadProgram.class.getClassLoader());
            this.classFile = classFile;
        }

        @Override
        protected Class<?> loadClass(String name, boolean resolve) throws ClassNotFoundException {
            if (!name.equals(Defined.class.getName())) return super.loadClass(name, resolve);
            synchronized (getClassLoadingLock(name)) {
                Class<?> loaded = findLoadedClass(name);
                return loaded != null ? loaded : defineClass(name, classFile, 0, classFile.length);
            }
        }
    }

    private static void defineOverAndOver(byte[] classFile) {
        try {
            while (running) {
                Class<?> defined = new OwnLoader(classFile).loadClass(Defined.class.getName());
                Object instance = defined.getConstructor().newInstance();
                sink += ((Object[]) defined.getMethod("make", int.class).invoke(instance, 4)).length;
                latestDefined = defined;
                classes.incrementAndGet();
            }
        } catch (ReflectiveOperationException failed) {
            throw new IllegalStateException("the class could not be defined", failed);
        }
    }

    private static void collectOften() {
        while (running) {
            System.gc();
            collections.incrementAndGet();
            pause(COLLECT_PAUSE_MS);
        }
    }

    private static void startBriefThreads() {
        while (running) {
            Thread brief = start("brief-" + briefThreads.incrementAndGet(), () -> {
                Object[] made = new Object[100];
                for (int i = 0; i < made.length; i++) made[i] = new Keeper(i).links;
                sink += made.length;
            });
            try {
                brief.join();
            } catch (InterruptedException stop) {
                return;
            }
            pause(BRIEF_PAUSE_MS);
        }
    }

    private static void pause(long millis) {
        try {
            Thread.sleep(millis);
        } catch (InterruptedException ignored) {
            // go on
        }
    }
}
