import java.util.concurrent.locks.LockSupport;

/**
 * Four threads that each compute about 0.3 ms and then park for 1 ms, a fixed
 * number of rounds, beside one thread spinning through a fixed amount of work.
 * Bursty [rounds [iterations a burst [iterations of the spinner]]].
 */
public final class Bursty {
    static volatile long sink;

    public static void main(String[] args) throws InterruptedException {
        int rounds = args.length > 0 ? Integer.parseInt(args[0]) : 3_000;
        long burst = args.length > 1 ? Long.parseLong(args[1]) : 240_000;
        long spin = args.length > 2 ? Long.parseLong(args[2]) : 3_200_000_000L;
        long start = System.nanoTime();
        Thread[] threads = new Thread[5];
        for (int t = 0; t < 4; t++) {
            threads[t] = ThreadCpu.start("burst-" + t, () -> {
                long x = 0;
                for (int round = 0; round < rounds; round++) {
                    x += CpuBound.spin(burst);
                    LockSupport.parkNanos(1_000_000L);
                }
                sink += x;
            });
        }
        threads[4] = ThreadCpu.start("busy-spin", () -> sink += CpuBound.spin(spin));
        ThreadCpu.joinAndPrint(threads);
        System.out.printf("busy s %.3f%n", (System.nanoTime() - start) / 1e9);
    }
}
