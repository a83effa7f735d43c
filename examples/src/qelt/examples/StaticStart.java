package qelt.examples;

/**
 * A main class whose static initializer works before main does. The JVM
 * runs the initializer with no Java frame below it, so the main thread's
 * samples stand under two outermost methods: the initializer's first, then
 * main's.
 *
 * <p>Usage: StaticStart [milliseconds of main's work, default 400]; the
 * initializer works for 400 ms.
 */
public final class StaticStart {
    private StaticStart() {}

    private static final long WARM_UP_MILLIS = 400;

    static {
        warmUp(WARM_UP_MILLIS);
    }

    public static void main(String[] args) {
        run(args.length > 0 ? Long.parseLong(args[0]) : 400);
        System.out.println("static start done");
    }

    static void warmUp(long millis) {
        busy(millis);
    }

    static void run(long millis) {
        busy(millis);
    }

    private static void busy(long millis) {
        long deadline = System.nanoTime() + millis * 1_000_000L;
        while (System.nanoTime() < deadline) Work.units(1, 1);
    }
}
