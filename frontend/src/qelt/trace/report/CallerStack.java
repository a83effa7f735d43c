package qelt.trace.report;

import java.util.Arrays;

/**
 * The location ids of the frames from the outermost down to the one being
 * walked. A tree walk pushes and pops; only a node that becomes a sample
 * pays for a copy of its stack.
 */
final class CallerStack {
    private long[] ids = new long[64];
    private int depth;

    void push(long id) {
        if (depth == ids.length) ids = Arrays.copyOf(ids, depth * 2);
        ids[depth++] = id;
    }

    void pop() {
        depth--;
    }

    /** The stack leaf first, as a pprof sample lists it, with extra ids below the leaf first of all. */
    long[] leafFirst(long... belowLeaf) {
        long[] stack = new long[belowLeaf.length + depth];
        System.arraycopy(belowLeaf, 0, stack, 0, belowLeaf.length);
        for (int i = 0; i < depth; i++) stack[belowLeaf.length + i] = ids[depth - 1 - i];
        return stack;
    }
}
