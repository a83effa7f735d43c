/** Four busy threads computing a fixed amount of work; main only waits. */
public final class CpuBound {
    static volatile long sink;

    public static void main(String[] args) throws InterruptedException {
        long work = args.length > 0 ? Long.parseLong(args[0]) : 400_000_000L;
        Thread[] busy = new Thread[4];
        for (int t = 0; t < busy.length; t++) {
            busy[t] = new Thread(() -> sink += spin(work), "busy-" + t);
            busy[t].start();
        }
        for (Thread thread : busy) thread.join();
    }

    static long spin(long iterations) {
        long x = 1;
        for (long i = 0; i < iterations; i++) x = x * 6364136223846793005L + 1442695040888963407L ^ (x >>> 13);
        return x;
    }
}
