package qelt.examples;

import java.util.ArrayList;
import java.util.List;

/**
 * Ends by System.exit from a worker thread while three others keep
 * allocating and two hand a token back and forth with wait and notify.
 *
 * <p>Arguments: the exit status (default 7) and the milliseconds before the
 * exit (default 500; 0 exits as soon as the worker runs).
 */
public final class ExitFromWorker {
    private ExitFromWorker() {}

    static final int DEFAULT_STATUS = 7;
    static final long DEFAULT_DELAY_MS = 500;

    public static void main(String[] args) {
        int status = args.length > 0 ? Integer.parseInt(args[0]) : DEFAULT_STATUS;
        long delay = args.length > 1 ? Long.parseLong(args[1]) : DEFAULT_DELAY_MS;
        for (int i = 0; i < 3; i++) daemon(ExitFromWorker::allocateForever, "allocator-" + i);
        Token token = new Token();
        daemon(() -> token.pass(true), "ping");
        daemon(() -> token.pass(false), "pong");
        Thread exiter = new Thread(() -> exitAfter(status, delay), "exiter");
        exiter.start();
    }

    private static void daemon(Runnable body, String name) {
        Thread thread = new Thread(body, name);
        thread.setDaemon(true);
        thread.start();
    }

    private static void exitAfter(int status, long delay) {
        try {
            if (delay > 0) Thread.sleep(delay);
        } catch (InterruptedException ignored) {
            // exit all the same
        }
        System.out.println(new StringBuilder("exiting with ").append(status));
        System.exit(status);
    }

    static void allocateForever() {
        List<Object> recent = new ArrayList<>();
        for (long n = 0;; n++) {
            recent.add(n % 3 == 0 ? new long[16] : new StringBuilder().append(n));
            if (recent.size() > 1000) recent.clear();
        }
    }

    /** A token two threads take turns to hold, a turn about every millisecond. */
    static final class Token {
        private boolean pingsTurn = true;

        void pass(boolean ping) {
            try {
                for (;;) {
                    takeTurn(ping);
                    Thread.sleep(1);
                }
            } catch (InterruptedException stop) {
                // the thread ends
            }
        }

        private synchronized void takeTurn(boolean ping) throws InterruptedException {
            while (pingsTurn != ping) wait();
            pingsTurn = !ping;
            notifyAll();
        }
    }
}
