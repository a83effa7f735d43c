package qelt.e2e;

import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Random;
import java.util.Set;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * The program of the soak test, run inside the profiled JVM: two threads
 * allocate while keeping a fixed number of {@link Item}s alive, one
 * computes, one waits on a monitor ten times a second, one starts a brief
 * thread every second (whose record the agent keeps), and the main thread
 * fetches the three reports from the agent every 100 ms and parses each with
 * its invariants. It prints "soak: ..." lines: the counts (rounds of
 * fetches, site reports fetched, rounds whose histogram held fewer items than
 * the rings, brief threads started), then every distinct problem found.
 *
 * <p>Usage: SoakProgram seconds
 */
public final class SoakProgram {
    private SoakProgram() {}

    static final int ITEMS_PER_ALLOCATOR = 50_000;
    static final int ALLOCATORS = 2;
    static final long FETCH_PAUSE_MS = 100;
    /** Allocations between two pauses of a millisecond. */
    static final int BURST = 1000;
    static final long SHORT_LIVED_PAUSE_MS = 1000;
    private static final int MAX_PROBLEMS = 20;
    private static final String ITEM = SoakProgram.class.getName() + "$Item";

    /** The live set: each allocator keeps a ring of these. */
    static final class Item {
        final long value;
        final byte[] payload;

        Item(long value) {
            this.value = value;
            this.payload = new byte[16 + (int) (value & 63)];
        }
    }

    private static volatile boolean running = true;
    private static final AtomicInteger filledRings = new AtomicInteger();
    private static final AtomicInteger briefThreads = new AtomicInteger();
    private static volatile long sink;

    public static void main(String[] args) throws Exception {
        long seconds = Long.parseLong(args[0]);
        Natives natives = new Natives();
        List<Thread> workers = new ArrayList<>();
        for (int i = 0; i < ALLOCATORS; i++) workers.add(start("allocator-" + i, SoakProgram::allocate));
        workers.add(start("computer", SoakProgram::compute));
        workers.add(start("waiter", SoakProgram::waitOften));
        workers.add(start("starter", SoakProgram::startShortLived));
        Fetcher fetcher = new Fetcher(natives);
        long end = System.nanoTime() + seconds * 1_000_000_000L;
        while (System.nanoTime() < end) {
            fetcher.fetchAll();
            Thread.sleep(FETCH_PAUSE_MS);
        }
        running = false;
        for (Thread worker : workers) worker.join();
        fetcher.print();
    }

    private static Thread start(String name, Runnable body) {
        Thread thread = new Thread(body, name);
        thread.start();
        return thread;
    }

    /** Replaces a random item of its ring, and makes some garbage, over and over. */
    private static void allocate() {
        Item[] ring = new Item[ITEMS_PER_ALLOCATOR];
        for (int i = 0; i < ring.length; i++) ring[i] = new Item(i);
        filledRings.incrementAndGet();
        Random random = new Random(ring.length);
        while (running) {
            for (int i = 0; i < BURST; i++) {
                ring[random.nextInt(ring.length)] = new Item(random.nextLong());
                sink += new StringBuilder().append(random.nextInt()).length();
            }
            pause(1);
        }
    }

    private static void pause(long millis) {
        try {
            Thread.sleep(millis);
        } catch (InterruptedException ignored) {
            // go on
        }
    }

    private static void compute() {
        long total = 0;
        while (running) total += outer(total);
        sink += total;
    }

    private static long outer(long seed) {
        long sum = 0;
        for (int i = 0; i < 1000; i++) sum += (i & 1) == 0 ? inner(seed + i) : other(seed - i);
        return sum;
    }

    private static long inner(long x) {
        return (x * 6364136223846793005L + 1442695040888963407L) >>> 17;
    }

    private static long other(long x) {
        return Long.rotateLeft(x, 13) ^ x;
    }

    /** A thread that computes and allocates for a moment and ends, one a second. */
    private static void startShortLived() {
        for (int n = 0; running; n++) {
            Thread brief = start("brief-" + n, () -> {
                Item[] made = new Item[1000];
                for (int i = 0; i < made.length; i++) made[i] = new Item(outer(i));
                sink += made[made.length - 1].value;
            });
            briefThreads.incrementAndGet();
            try {
                brief.join();
            } catch (InterruptedException stop) {
                return;
            }
            pause(SHORT_LIVED_PAUSE_MS);
        }
    }

    private static void waitOften() {
        Object lock = new Object();
        synchronized (lock) {
            while (running) {
                try {
                    lock.wait(FETCH_PAUSE_MS);
                } catch (InterruptedException stop) {
                    return;
                }
            }
        }
    }

    /** The front end's natives, which are not public: they are reached by reflection. */
    static final class Natives {
        private final Method samplingData, heapInfo, allocationSites;

        Natives() throws ReflectiveOperationException {
            Class<?> trace = Class.forName("qelt.trace.Trace");
            samplingData = trace.getDeclaredMethod("getSamplingData");
            heapInfo = trace.getDeclaredMethod("getHeapInfo", long.class);
            allocationSites = trace.getDeclaredMethod("getAllocationSites", byte[].class);
            samplingData.setAccessible(true);
            heapInfo.setAccessible(true);
            allocationSites.setAccessible(true);
        }

        String samplingData() throws ReflectiveOperationException {
            return text((byte[]) samplingData.invoke(null));
        }

        String heapInfo() throws ReflectiveOperationException {
            return text((byte[]) heapInfo.invoke(null, 0L));
        }

        /** Null when no live object has the type. */
        String allocationSites(String type) throws ReflectiveOperationException {
            byte[] name = type.getBytes(StandardCharsets.ISO_8859_1);
            byte[] sites = (byte[]) allocationSites.invoke(null, (Object) name);
            return sites == null ? null : text(sites);
        }

        private static String text(byte[] bytes) {
            return bytes == null ? "" : new String(bytes, StandardCharsets.ISO_8859_1);
        }
    }

    /** Fetches and checks the reports, and keeps the counts and the problems. */
    static final class Fetcher {
        private final Natives natives;
        private final Set<String> problems = new LinkedHashSet<>();
        private long rounds, siteReports, fewItems;

        Fetcher(Natives natives) {
            this.natives = natives;
        }

        void fetchAll() throws ReflectiveOperationException {
            rounds++;
            CpuReport cpu = CpuReport.parse(natives.samplingData());
            note("cpu", cpu.problems);
            boolean ringsFull = filledRings.get() == ALLOCATORS;
            HeapReport heap = HeapReport.parse(natives.heapInfo());
            note("heap", heap.problems);
            // Dead items not yet freed count too, so never fewer than the rings hold.
            if (ringsFull && heap.count(ITEM) < (long) ALLOCATORS * ITEMS_PER_ALLOCATOR) fewItems++;
            List<String> types = new ArrayList<>(heap.types.keySet());
            for (String type : types.subList(0, Math.min(3, types.size()))) {
                String sites = natives.allocationSites(type);
                if (sites == null) continue; // all its objects were freed since
                siteReports++;
                note("sites of " + type, SiteReport.parse(sites).problems);
            }
        }

        private void note(String report, List<String> found) {
            for (String problem : found) {
                if (problems.size() < MAX_PROBLEMS) problems.add(report + ": " + problem);
            }
        }

        void print() {
            System.out.println("soak: rounds=" + rounds + " siteReports=" + siteReports + " fewItems=" + fewItems
                    + " briefThreads=" + briefThreads.get());
            for (String problem : problems) System.out.println("soak: problem: " + problem);
        }
    }
}
