import java.util.concurrent.atomic.AtomicLong;

/**
 * A few threads churning short-lived objects while the main thread keeps
 * exactly 200,000 live Keeper objects of 24 bytes each (4.8 MB), made a
 * few at a time among the churn, so that a sampled heap has to find them
 * among many dead objects. Prints its own count of Keepers at the end.
 *
 *     java AllocChurn [threads [allocations per thread]]
 */
public final class AllocChurn {
    /** 12 bytes of header and a long: 24 bytes with compressed class pointers. */
    static final class Keeper {
        long value;

        Keeper(long value) {
            this.value = value;
        }
    }

    static final int KEEPERS = 200_000;
    static final Keeper[] kept = new Keeper[KEEPERS];
    static volatile Object sink;

    public static void main(String[] args) throws Exception {
        int threads = args.length > 0 ? Integer.parseInt(args[0]) : 4;
        long perThread = args.length > 1 ? Long.parseLong(args[1]) : 5_000_000L;
        AtomicLong churned = new AtomicLong();
        Thread[] workers = new Thread[threads];
        for (int t = 0; t < threads; t++) {
            final long seed = t + 1;
            workers[t] = new Thread(() -> churned.addAndGet(churn(seed, perThread)), "churn-" + t);
            workers[t].start();
        }
        for (int i = 0; i < KEEPERS; i++) {
            kept[i] = new Keeper(i);
            if (i % 1000 == 999) Thread.yield();
        }
        for (Thread worker : workers) worker.join();
        long live = 0;
        for (Keeper keeper : kept) if (keeper != null) live++;
        System.out.println("keepers " + live + " churned " + churned.get());
    }

    /** Objects of 16 to 136 bytes that die at once, in a mix of shapes. */
    static long churn(long seed, long count) {
        long state = seed;
        for (long i = 0; i < count; i++) {
            state = state * 6364136223846793005L + 1442695040888963407L;
            int kind = (int) (state >>> 61);
            if (kind < 4) sink = new byte[(int) ((state >>> 40) & 0x7F)];
            else if (kind < 6) sink = new long[(int) ((state >>> 40) & 0xF)];
            else sink = new Object[] {sink};
        }
        return count;
    }
}
