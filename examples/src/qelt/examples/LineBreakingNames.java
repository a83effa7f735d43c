package qelt.examples;

import java.util.function.Supplier;

/**
 * Threads and classes whose names hold what the report lines are made of:
 * line feeds, a tab, "|", and 300 bytes. Each thread spins a while; each
 * class, defined at run time from bytes made here (NamesOutsideAscii), keeps
 * its own number of objects alive at exit, made by its own get(). "Col\tA"
 * and "Col_A" are two types that a file name could not tell apart.
 */
public final class LineBreakingNames {
    private LineBreakingNames() {}

    public static final String[] THREADS = {
        "req-42\nThread|forged|1\nend children", "tab\there", "pool|1", "long-" + "x".repeat(295),
    };
    public static final String[] TYPES = {
        "qelt.examples.Odd\nType", "Col\tA", "Col_A", "qelt.examples." + "L".repeat(286),
    };
    /** Objects kept of each type, the maker among them. */
    public static final int[] OBJECTS = {3000, 2000, 1000, 1500};
    static final long SPIN_NANOS = 700_000_000L;

    static final Object[][] kept = new Object[TYPES.length][];
    static volatile long sink;

    public static void main(String[] args) throws Exception {
        Loader loader = new Loader();
        for (int i = 0; i < TYPES.length; i++) {
            Class<?> type = loader.define(TYPES[i], NamesOutsideAscii.classFile(TYPES[i].replace('.', '/')));
            kept[i] = makeAll((Supplier<?>) type.getConstructor().newInstance(), OBJECTS[i]);
        }
        Thread[] threads = new Thread[THREADS.length];
        for (int i = 0; i < threads.length; i++) {
            threads[i] = new Thread(LineBreakingNames::spin, THREADS[i]);
            threads[i].start();
        }
        for (Thread thread : threads) thread.join();
        System.out.println("line-breaking names done");
    }

    static Object[] makeAll(Supplier<?> maker, int objects) {
        Object[] made = new Object[objects];
        made[0] = maker;
        for (int i = 1; i < objects; i++) made[i] = maker.get();
        return made;
    }

    /** CPU for SPIN_NANOS of the thread's own clock, in plain arithmetic. */
    static void spin() {
        java.lang.management.ThreadMXBean bean = java.lang.management.ManagementFactory.getThreadMXBean();
        long start = bean.getCurrentThreadCpuTime();
        long x = 1;
        while (bean.getCurrentThreadCpuTime() - start < SPIN_NANOS) {
            for (int i = 0; i < 100_000; i++) x = x * 6364136223846793005L + 1442695040888963407L;
        }
        sink = x;
    }

    private static final class Loader extends ClassLoader {
        Loader() {
            super(LineBreakingNames.class.getClassLoader());
        }

        Class<?> define(String name, byte[] classFile) {
            return defineClass(name, classFile, 0, classFile.length);
        }
    }
}
