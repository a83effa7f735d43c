package qelt.e2e;

import java.util.ArrayList;
import java.util.List;

/**
 * What the exit cases run: "churn" keeps 200,000 {@link Kept} while four
 * threads make 2,400,000 {@link Churned} that die young; "drop" keeps
 * 2,000,000 {@link Dropped} in a static array and drops it as main's last
 * statement, so that they are all dead, and not yet reported freed, at exit;
 * "halt" keeps the 200,000 and ends with Runtime.halt, which runs no
 * shutdown hook.
 */
public final class ExitProgram {
    private ExitProgram() {}

    static final int KEPT = 200_000;
    static final int CHURNED_PER_THREAD = 600_000;
    static final int DROPPED = 2_000_000;

    static final class Kept {
        final int index;
        Kept(int index) {
            this.index = index;
        }
    }

    static final class Churned {
        final long value;
        Churned(long value) {
            this.value = value;
        }
    }

    static final class Dropped {
        final int index;
        Dropped(int index) {
            this.index = index;
        }
    }

    static Kept[] kept;
    static Dropped[] dropped;
    static volatile long sink;

    public static void main(String[] args) throws InterruptedException {
        if (args.length == 1 && args[0].equals("drop")) {
            drop();
            return;
        }
        if (args.length == 1 && args[0].equals("halt")) {
            keep();
            System.out.println("kept " + kept.length);
            Runtime.getRuntime().halt(0);
        }
        churn();
    }

    static void keep() {
        kept = new Kept[KEPT];
        for (int i = 0; i < KEPT; i++) kept[i] = new Kept(i);
    }

    static void churn() throws InterruptedException {
        keep();
        List<Thread> threads = new ArrayList<>();
        for (int t = 0; t < 4; t++) {
            Thread thread = new Thread(ExitProgram::makeGarbage, "churn-" + t);
            threads.add(thread);
            thread.start();
        }
        for (Thread thread : threads) thread.join();
        System.out.println("kept " + kept.length);
        ended();
    }

    /** When main ends, for the time the exit takes. */
    static void ended() {
        System.out.println("ended at " + System.currentTimeMillis());
    }

    static void makeGarbage() {
        long sum = 0;
        for (int i = 0; i < CHURNED_PER_THREAD; i++) sum += new Churned(i).value;
        sink = sum;
    }

    static void drop() {
        dropped = new Dropped[DROPPED];
        for (int i = 0; i < DROPPED; i++) dropped[i] = new Dropped(i);
        System.out.println("made " + dropped.length);
        dropped = null;
        ended();
    }
}
