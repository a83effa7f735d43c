package qelt.examples;

import java.util.ArrayList;
import java.util.List;

/**
 * The demo of the README: three workers split their time between parsing
 * (about half), rendering (about a third) and indexing (the rest); they make
 * short-lived tokens as they go, keep a live set of 60,000 records, and
 * now and then wait on a monitor for their turn to publish. The work is fixed,
 * so the output is the same on every run.
 */
public final class Demo {
    private Demo() {}

    static final int WORKERS = 3;
    static final int ROUNDS = 400;
    static final int RECORDS_PER_ROUND = 50;
    static final int PUBLISH_EVERY = 20;

    /** A record of the live set. */
    static final class Record {
        final int worker;
        final long value;

        Record(int worker, long value) {
            this.worker = worker;
            this.value = value;
        }
    }

    /** A short-lived piece of parsed input. */
    static final class Token {
        final long code;

        Token(long code) {
            this.code = code;
        }
    }

    /** Workers publish one at a time, in worker order; the others wait. */
    static final class Board {
        private int turn;
        private long total;

        synchronized void publish(int worker, long value) throws InterruptedException {
            while (turn != worker) wait();
            total += value;
            turn = (turn + 1) % WORKERS;
            notifyAll();
        }

        synchronized long total() {
            return total;
        }
    }

    static final List<Record> LIVE = new ArrayList<>();

    public static void main(String[] args) throws InterruptedException {
        Board board = new Board();
        Thread[] workers = new Thread[WORKERS];
        long[] checksums = new long[WORKERS];
        for (int w = 0; w < WORKERS; w++) {
            final int worker = w;
            workers[w] = new Thread(() -> checksums[worker] = runWorker(worker, board), "demo-worker-" + w);
            workers[w].start();
        }
        for (Thread thread : workers) thread.join();
        long checksum = 0;
        for (long value : checksums) checksum ^= value;
        System.out.println("demo: " + WORKERS + " workers, " + ROUNDS + " rounds each");
        System.out.println("demo: live records " + LIVE.size());
        System.out.println("demo: published total " + board.total() + ", checksum " + Long.toHexString(checksum));
    }

    static long runWorker(int worker, Board board) {
        long checksum = 0;
        try {
            for (int round = 1; round <= ROUNDS; round++) {
                long parsed = parse(worker, round);
                long rendered = render(parsed);
                checksum ^= index(worker, rendered);
                if (round % PUBLISH_EVERY == 0) board.publish(worker, round);
            }
        } catch (InterruptedException interrupted) {
            Thread.currentThread().interrupt();
        }
        return checksum;
    }

    /** Half of the work; makes short-lived tokens. */
    static long parse(int worker, int round) {
        long sum = 0;
        for (int i = 0; i < 5; i++) {
            Token token = new Token(Work.units(1, round * 7L + i) + round);
            sum += token.code & 0xFF;
        }
        return sum + worker;
    }

    /** A third of the work. */
    static long render(long input) {
        return Work.units(3, input) ^ input;
    }

    /** The rest: also grows the live set. */
    static long index(int worker, long input) {
        long value = Work.units(2, input + worker) ^ input;
        List<Record> made = new ArrayList<>(RECORDS_PER_ROUND);
        for (int i = 0; i < RECORDS_PER_ROUND; i++) made.add(new Record(worker, value + i));
        synchronized (LIVE) {
            LIVE.addAll(made);
        }
        return value;
    }
}
