package qelt.examples;

/**
 * Deep recursion for a few seconds: fib(25) over and over, so that nearly
 * every sample holds fib many times over on one stack. Run with the seconds
 * to spend (default 3). The work runs on a thread of its own, whose stacks
 * all start at the same method, so that its call tree holds every sample.
 *
 * <p>With a depth after the seconds, the work runs at the bottom of that many
 * frames of two methods calling each other, as a parser's recursion passes
 * through several, so that a trace cut at a fixed depth ends in either. That
 * thread is a daemon, still at work when main ends the program: a sample of
 * a thread that has returned from its run method would start its call tree
 * over.
 */
public final class Recursion {
    private Recursion() {}

    /** Written, so that the calls are not optimised away. */
    static volatile long sink;

    static volatile long calls;

    static int fib(int n) {
        return n < 2 ? n : fib(n - 1) + fib(n - 2);
    }

    public static void main(String[] args) throws InterruptedException {
        long seconds = args.length > 0 ? Long.parseLong(args[0]) : 3;
        if (args.length > 1) {
            deep(seconds, Integer.parseInt(args[1]));
            return;
        }
        Thread worker = new Thread(() -> run(seconds), "fib");
        worker.start();
        worker.join();
    }

    private static void run(long seconds) {
        long end = System.nanoTime() + seconds * 1_000_000_000L;
        while (System.nanoTime() < end) work();
        System.out.println("recursion: fib(25) " + calls + " times");
    }

    private static void work() {
        sink += fib(25);
        calls++;
    }

    private static void deep(long seconds, int depth) throws InterruptedException {
        Thread worker = new Thread(() -> descend(depth), "fib");
        worker.setDaemon(true);
        worker.start();
        Thread.sleep(seconds * 1000);
        System.out.println("recursion " + depth + " frames deep: fib(25) " + calls + " times");
    }

    /** Frames down to the given depth (1 for none but itself), then the work for good. */
    static long descend(int depth) {
        if (depth <= 1) {
            for (;;) work();
        }
        return across(depth - 1) + 1;
    }

    static long across(int depth) {
        if (depth <= 1) {
            for (;;) work();
        }
        return descend(depth - 1) + 1;
    }
}
