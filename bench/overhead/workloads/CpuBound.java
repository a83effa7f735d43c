/** Four busy threads computing a fixed amount of work; main only waits. */
public final class CpuBound {
    static volatile long sink;

    public static void main(String[] args) throws InterruptedException {
        long work = args.length > 0 ? Long.parseLong(args[0]) : 1_600_000_000L;
        long start = System.nanoTime();
        Thread[] busy = new Thread[4];
        for (int t = 0; t < busy.length; t++) {
            busy[t] = ThreadCpu.start("busy-" + t, () -> sink += spin(work));
        }
        ThreadCpu.joinAndPrint(busy);
        System.out.printf("busy s %.3f%n", (System.nanoTime() - start) / 1e9);
    }

    static long spin(long iterations) {
        long x = 1;
        for (long i = 0; i < iterations; i++) x = x * 6364136223846793005L + 1442695040888963407L ^ (x >>> 13);
        return x;
    }
}
