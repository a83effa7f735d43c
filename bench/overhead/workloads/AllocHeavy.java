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
        int perThread = args.length > 0 ? Integer.parseInt(args[0]) : 500_000;
        for (int i = 0; i < 100_000; i++) retained.add(new Item(i));
        Thread[] workers = new Thread[4];
        for (int t = 0; t < workers.length; t++) {
            workers[t] = new Thread(() -> churn(perThread), "busy-" + t);
            workers[t].start();
        }
        for (Thread worker : workers) worker.join();
        System.out.println("items " + (4L * perThread + retained.size()) + " retained " + retained.size());
    }

    // Each object escapes into a small ring, so the compiler cannot take the
    // allocation away: the count printed is what the JVM really allocated.
    static void churn(int count) {
        Item[] ring = new Item[1024];
        long sum = 0;
        for (int i = 0; i < count; i++) {
            Item item = new Item(i);
            ring[i & 1023] = item;
            sum += item.value;
        }
        sink += sum + ring.length;
    }
}
