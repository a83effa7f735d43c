/** Rounds of a recursion that runs until the stack overflows, each caught. */
public final class Overflow {
    static volatile long sink;
    static int depth;

    public static void main(String[] args) {
        int rounds = args.length > 0 ? Integer.parseInt(args[0]) : 64;
        long start = System.nanoTime();
        int deepest = 0;
        for (int round = 0; round < rounds; round++) {
            depth = 0;
            try {
                sink += recurse(round);
            } catch (StackOverflowError expected) {
                deepest = Math.max(deepest, depth);
            }
        }
        System.out.printf("deepest %d busy s %.3f%n", deepest, (System.nanoTime() - start) / 1e9);
    }

    static long recurse(long n) {
        depth++;
        return recurse(n + 1) + n;
    }
}
