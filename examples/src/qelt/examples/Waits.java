package qelt.examples;

/**
 * A consumer that waits on a monitor for each of five items a producer hands
 * over; then an object with a finaliser is dropped and the heap collected, so
 * that the JVM's Finalizer thread, which was waiting since before the
 * program began, wakes from its wait.
 */
public final class Waits {
    private Waits() {}

    static final int ITEMS = 5;

    static final class Mailbox {
        private Integer item;

        synchronized void put(int value) throws InterruptedException {
            while (item != null) wait();
            item = value;
            notifyAll();
        }

        synchronized int take() throws InterruptedException {
            while (item == null) wait();
            int value = item;
            item = null;
            notifyAll();
            return value;
        }
    }

    public static void main(String[] args) throws InterruptedException {
        Mailbox mailbox = new Mailbox();
        int[] sum = new int[1];
        Thread consumer = new Thread(() -> {
            try {
                for (int i = 0; i < ITEMS; i++) sum[0] += mailbox.take();
            } catch (InterruptedException interrupted) {
                Thread.currentThread().interrupt();
            }
        }, "consumer");
        consumer.start();
        for (int i = 1; i <= ITEMS; i++) {
            Thread.sleep(20);
            mailbox.put(i);
        }
        consumer.join();
        System.out.println("handed over " + ITEMS + " items, sum " + sum[0]);
        wakeFinalizer();
    }

    static volatile boolean finalized;

    static final class Finalizable {
        @Override
        @SuppressWarnings({"deprecation", "removal"})
        protected void finalize() {
            finalized = true;
        }
    }

    static void wakeFinalizer() throws InterruptedException {
        new Finalizable();
        for (int i = 0; i < 50 && !finalized; i++) {
            System.gc();
            Thread.sleep(20);
        }
    }
}
