package qelt.examples;

/**
 * Deep recursion for a few seconds: fib(25) over and over, so that nearly
 * every sample holds fib many times over on one stack. Run with the seconds
 * to spend (default 3) and, optionally, a depth: the work then runs at the
 * bottom of that many frames of two methods calling each other, as a
 * parser's recursion passes through several, so that a trace cut at a fixed
 * depth ends in either. The work runs on a thread of its own, whose stacks
 * all start at the same method, so that its call tree holds every sample.
 */
public final class Recursion {
    private Recursion() {}

    /** Written, so that the calls are not optimised away. */
    static volatile long sink;

    static int fib(int n) {
        return n < 2 ? n : fib(n - 1) + fib(n - 2);
    }

    public static void main(String[] args) throws InterruptedException {
        long seconds = args.length > 0 ? Long.parseLong(args[0]) : 3;
        int depth = args.length > 1 ? Integer.parseInt(args[1]) : 0;
        Thread worker = new Thread(() -> descend(depth, seconds), "fib");
        worker.start();
        worker.join();
    }

    /** Frames down to the given depth (1 for none but itself), then the work. */
    static long descend(int depth, long seconds) {
        if (depth <= 1) return run(seconds);
        return across(depth - 1, seconds) + 1;
    }

    static long across(int depth, long seconds) {
        if (depth <= 1) return run(seconds);
        return descend(depth - 1, seconds) + 1;
    }

    private static long run(long seconds) {
        long end = System.nanoTime() + seconds * 1_000_000_000L;
        long calls = 0;
        while (System.nanoTime() < end) {
            sink += fib(25);
            calls++;
        }
        System.out.println("recursion: fib(25) " + calls + " times");
        return calls;
    }
}
