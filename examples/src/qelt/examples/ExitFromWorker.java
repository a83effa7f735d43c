package qelt.examples;

import java.util.ArrayList;
import java.util.List;

/**
 * Ends by System.exit(7) from a worker thread while three others keep
 * allocating.
 */
public final class ExitFromWorker {
    private ExitFromWorker() {}

    static final int STATUS = 7;

    public static void main(String[] args) {
        for (int i = 0; i < 3; i++) {
            Thread allocator = new Thread(ExitFromWorker::allocateForever, "allocator-" + i);
            allocator.start();
        }
        Thread exiter = new Thread(() -> {
            try {
                Thread.sleep(500);
            } catch (InterruptedException ignored) {
                // exit all the same
            }
            System.out.println("exiting with " + STATUS);
            System.exit(STATUS);
        }, "exiter");
        exiter.start();
    }

    static void allocateForever() {
        List<Object> recent = new ArrayList<>();
        for (long n = 0;; n++) {
            recent.add(n % 3 == 0 ? new long[16] : new StringBuilder().append(n));
            if (recent.size() > 1000) recent.clear();
        }
    }
}
