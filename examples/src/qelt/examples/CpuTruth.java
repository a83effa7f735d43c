package qelt.examples;

import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.locks.LockSupport;
import java.util.function.LongConsumer;
import java.util.zip.CRC32;

/**
 * Worker threads whose own CPU clocks tell how much CPU each one used, to hold the samples against.
 * Each thread works until a common deadline, then reads its clock itself; the main thread prints one
 * line {@code cpu-ms NAME MILLISECONDS} per worker once all have ended, then {@code cpu truth done}.
 *
 * <p>Usage: CpuTruth stubs|bursty|deep [seconds, default 8]
 * <ul>
 * <li>stubs: threads whose time goes to the JVM's intrinsic stubs, SHA-256 (sha, in shaWork), CRC32
 * (crc, in crcWork) and System.arraycopy (copy, in copyWork), beside plain integer arithmetic
 * (plain, in plainWork);
 * <li>bursty: four threads that compute about 0.3 ms, then park about 1 ms (burst-0 to burst-3, in
 * burstWork), beside one that never stops (spin, in spinWork); each burst thread also prints the CPU
 * time its clock gave inside its parks, {@code park-cpu-ms NAME MILLISECONDS};
 * <li>deep: one thread that recurses 1,501 frames deep and spins at the bottom (deep, in descend and
 * deepSpin), beside plain arithmetic (plain).
 * </ul>
 */
public final class CpuTruth {
    private CpuTruth() {}

    /** The recursion's frames of descend, the bottom's deepSpin below them. */
    static final int DEPTH = 1501;
    private static final int BURSTS = 4;
    private static final long BURST_NANOS = 300_000;
    private static final long PARK_NANOS = 1_000_000;
    private static final int BUFFER_BYTES = 64 << 10;
    private static final int BIG_ARRAY_BYTES = 8 << 20;

    /** Made before the threads, which would all wait for its class to be initialised. */
    private static final ThreadMXBean bean = ManagementFactory.getThreadMXBean();

    /** Written, so that no work is optimised away. */
    static volatile long sink;

    public static void main(String[] args) throws InterruptedException {
        if (args.length < 1) usage();
        long seconds = args.length > 1 ? Long.parseLong(args[1]) : 8;
        long deadline = System.nanoTime() + seconds * 1_000_000_000L;
        List<Worker> workers = new ArrayList<>();
        switch (args[0]) {
            case "stubs":
                workers.add(new Worker("sha", CpuTruth::shaWork));
                workers.add(new Worker("crc", CpuTruth::crcWork));
                workers.add(new Worker("copy", CpuTruth::copyWork));
                workers.add(new Worker("plain", CpuTruth::plainWork));
                break;
            case "bursty":
                for (int i = 0; i < BURSTS; i++) workers.add(new Worker("burst-" + i, CpuTruth::burstWork));
                workers.add(new Worker("spin", CpuTruth::spinWork));
                break;
            case "deep":
                workers.add(new Worker("deep", CpuTruth::deepWork));
                workers.add(new Worker("plain", CpuTruth::plainWork));
                break;
            default:
                usage();
        }
        for (Worker worker : workers) worker.start(deadline);
        for (Worker worker : workers) worker.thread.join();
        for (Worker worker : workers)
            System.out.printf(Locale.ROOT, "cpu-ms %s %.3f%n", worker.name, worker.cpuNanos / 1e6);
        parkCpuNanos.forEach((name, nanos) -> System.out.printf(Locale.ROOT, "park-cpu-ms %s %.3f%n", name, nanos / 1e6));
        System.out.println("cpu truth done");
    }

    private static void usage() {
        System.err.println("usage: CpuTruth stubs|bursty|deep [seconds]");
        System.exit(2);
    }

    /** One thread, its work and the CPU time its clock gave at the work's end. */
    private static final class Worker {
        final String name;
        final LongConsumer work;
        Thread thread;
        volatile long cpuNanos;

        Worker(String name, LongConsumer work) {
            this.name = name;
            this.work = work;
        }

        void start(long deadline) {
            thread = new Thread(() -> {
                work.accept(deadline);
                cpuNanos = bean.getCurrentThreadCpuTime();
            }, name);
            thread.start();
        }
    }

    static void shaWork(long deadline) {
        MessageDigest sha;
        try {
            sha = MessageDigest.getInstance("SHA-256");
        } catch (NoSuchAlgorithmException none) {
            throw new IllegalStateException("no SHA-256 in this JDK", none);
        }
        byte[] buffer = filled(BUFFER_BYTES);
        while (System.nanoTime() < deadline) {
            sha.update(buffer);
            buffer[0] = sha.digest()[0];
        }
        sink += buffer[0];
    }

    static void crcWork(long deadline) {
        byte[] big = filled(BIG_ARRAY_BYTES);
        CRC32 crc = new CRC32();
        while (System.nanoTime() < deadline) crc.update(big, 0, big.length);
        sink += crc.getValue();
    }

    static void copyWork(long deadline) {
        long[] from = new long[BIG_ARRAY_BYTES / Long.BYTES];
        long[] to = new long[from.length];
        for (int i = 0; i < from.length; i++) from[i] = i;
        while (System.nanoTime() < deadline) {
            System.arraycopy(from, 0, to, 0, from.length);
            System.arraycopy(to, 0, from, 0, to.length);
        }
        sink += from[from.length - 1];
    }

    static void plainWork(long deadline) {
        long x = 1;
        while (System.nanoTime() < deadline) x = arithmetic(x);
        sink += x;
    }

    /** Some microseconds of integer math. */
    static long arithmetic(long seed) {
        long x = seed;
        for (int i = 0; i < 10_000; i++) {
            x ^= x << 13;
            x ^= x >>> 7;
            x ^= x << 17;
            x += i * 31L;
        }
        return x;
    }

    /** The CPU time each burst thread's clock gave inside its parks: parking is not free. */
    private static final Map<String, Long> parkCpuNanos = new ConcurrentHashMap<>();

    static void burstWork(long deadline) {
        long x = 1, inPark = 0;
        for (long now; (now = System.nanoTime()) < deadline;) {
            long burstEnd = now + BURST_NANOS;
            while (System.nanoTime() < burstEnd) x = x * 6364136223846793005L + 1442695040888963407L;
            long before = bean.getCurrentThreadCpuTime();
            LockSupport.parkNanos(PARK_NANOS);
            inPark += bean.getCurrentThreadCpuTime() - before;
        }
        parkCpuNanos.put(Thread.currentThread().getName(), inPark);
        sink += x;
    }

    static void spinWork(long deadline) {
        long x = 1;
        while (System.nanoTime() < deadline) x = x * 6364136223846793005L + 1442695040888963407L;
        sink += x;
    }

    static void deepWork(long deadline) {
        sink += descend(DEPTH, deadline);
    }

    static long descend(int frames, long deadline) {
        return frames == 1 ? deepSpin(deadline) : descend(frames - 1, deadline) + 1;
    }

    static long deepSpin(long deadline) {
        long x = 1;
        while (System.nanoTime() < deadline) x = arithmetic(x);
        return x;
    }

    private static byte[] filled(int bytes) {
        byte[] buffer = new byte[bytes];
        for (int i = 0; i < bytes; i++) buffer[i] = (byte) (i * 131);
        return buffer;
    }
}
