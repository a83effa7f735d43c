import java.util.ArrayList;
import java.util.List;

/** Four threads allocating short-lived objects, with a known retained set. */
public final class AllocHeavy {
    static final class Item {
        final long value;
        Item(long value) { this.value = value; }
    }

    static volatile long sink;
    static final List<Item> retained = new ArrayList<>();

    public static void main(String[] args) throws InterruptedException {
        int perThread = args.length > 0 ? Integer.parseInt(args[0]) : 2_000_000;
        for (int i = 0; i < 100_000; i++) retained.add(new Item(i));
        Thread[] workers = new Thread[4];
        for (int t = 0; t < workers.length; t++) {
            workers[t] = new Thread(() -> churn(perThread), "busy-" + t);
            workers[t].start();
        }
        for (Thread worker : workers) worker.join();
        System.out.println("allocations " + (4L * perThread + retained.size()));
    }

    static void churn(int count) {
        long sum = 0;
        for (int i = 0; i < count; i++) sum += new Item(i).value;
        sink += sum;
    }
}
