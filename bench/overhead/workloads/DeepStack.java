/** Four threads computing at the bottom of a deep stack: DeepStack [work [frames, 300 by default]]. */
public final class DeepStack {
    static volatile long sink;

    public static void main(String[] args) throws InterruptedException {
        long work = args.length > 0 ? Long.parseLong(args[0]) : 800_000_000L;
        int frames = args.length > 1 ? Integer.parseInt(args[1]) : 300;
        long start = System.nanoTime();
        Thread[] busy = new Thread[4];
        for (int t = 0; t < busy.length; t++) {
            busy[t] = ThreadCpu.start("busy-" + t, () -> sink += descend(frames, work));
        }
        ThreadCpu.joinAndPrint(busy);
        System.out.printf("busy s %.3f%n", (System.nanoTime() - start) / 1e9);
    }

    static long descend(int depth, long work) {
        if (depth == 0) return CpuBound.spin(work);
        return descend(depth - 1, work) + depth;
    }
}
