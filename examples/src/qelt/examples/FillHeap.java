package qelt.examples;

/**
 * Chains {@link Block}s from a static field until the heap is full: the
 * OutOfMemoryError ends main, and the heap is still full when the JVM shuts
 * down. Every 50,000 blocks it prints how many it has made, so that the
 * count at the end is known to within one step.
 *
 * <p>It uses no string concatenation and no lambda, which would load and
 * allocate on their own.
 */
public final class FillHeap {
    private FillHeap() {}

    static final int STEP = 50_000;

    /** 64 bytes on a 64-bit JVM with compressed pointers; nothing else allocates one. */
    static final class Block {
        final Block previous;
        final long a, b, c, d, e, f;

        Block(Block previous, long value) {
            this.previous = previous;
            a = b = c = d = e = f = value;
        }
    }

    static Block last;
    static long made;

    public static void main(String[] args) {
        while (true) {
            last = new Block(last, made);
            if (++made % STEP == 0) System.out.println(made);
        }
    }
}
