/**
 * Four busy threads, each splitting a fixed amount of work 60/30/10 over three
 * methods in rounds; main only waits. CpuSplit [iterations a thread [rounds]].
 */
public final class CpuSplit {
    static volatile long sink;

    public static void main(String[] args) throws InterruptedException {
        long work = args.length > 0 ? Long.parseLong(args[0]) : 1_600_000_000L;
        int rounds = args.length > 1 ? Integer.parseInt(args[1]) : 400;
        long unit = work / rounds / 10;
        long start = System.nanoTime();
        Thread[] busy = new Thread[4];
        for (int t = 0; t < busy.length; t++) {
            busy[t] = ThreadCpu.start("busy-" + t, () -> {
                long x = 0;
                for (int round = 0; round < rounds; round++) x += sixty(unit) + thirty(unit) + ten(unit);
                sink += x;
            });
        }
        ThreadCpu.joinAndPrint(busy);
        System.out.printf("busy s %.3f%n", (System.nanoTime() - start) / 1e9);
    }

    static long sixty(long unit) {
        return CpuBound.spin(6 * unit);
    }

    static long thirty(long unit) {
        return CpuBound.spin(3 * unit);
    }

    static long ten(long unit) {
        return CpuBound.spin(unit);
    }
}
