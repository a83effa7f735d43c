package qelt.examples;

/**
 * Deep recursion for a few seconds: fib(25) over and over, so that nearly
 * every sample holds fib many times over on one stack. Run with the seconds
 * to spend (default 3). The work runs on a thread of its own, whose stacks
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
        Thread worker = new Thread(() -> run(seconds), "fib");
        worker.start();
        worker.join();
    }

    private static void run(long seconds) {
        long end = System.nanoTime() + seconds * 1_000_000_000L;
        long calls = 0;
        while (System.nanoTime() < end) {
            sink += fib(25);
            calls++;
        }
        System.out.println("recursion: fib(25) " + calls + " times");
    }
}
