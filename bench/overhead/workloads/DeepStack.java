/** Four threads computing at the bottom of a 300-frame deep stack. */
public final class DeepStack {
    static volatile long sink;

    public static void main(String[] args) throws InterruptedException {
        long work = args.length > 0 ? Long.parseLong(args[0]) : 200_000_000L;
        Thread[] busy = new Thread[4];
        for (int t = 0; t < busy.length; t++) {
            busy[t] = new Thread(() -> sink += descend(300, work), "busy-" + t);
            busy[t].start();
        }
        for (Thread thread : busy) thread.join();
    }

    static long descend(int depth, long work) {
        if (depth == 0) return CpuBound.spin(work);
        return descend(depth - 1, work) + depth;
    }
}
