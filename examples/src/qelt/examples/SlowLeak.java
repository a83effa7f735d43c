package qelt.examples;

/**
 * A slow leak beside steady churn, for the leak suspects: every round
 * {@link #remember} keeps a few {@link Session}s more, forever, while
 * {@link #burst} makes {@link Message}s that die at once and {@link #refresh}
 * replaces entries of a cache of fixed size (many live {@link CacheEntry}s,
 * none more than before). Runs for the seconds given (default 8).
 */
public final class SlowLeak {
    private SlowLeak() {}

    static final int LEAKED_PER_ROUND = 4;
    static final int MESSAGES_PER_ROUND = 400;
    static final int CACHE_SIZE = 4_000;
    static final int REPLACED_PER_ROUND = 200;
    static final long ROUND_MILLIS = 20;

    /** What leaks: a session remembered and never forgotten. */
    static final class Session {
        final long id, opened, seen, flags;
        final byte[] state;

        Session(long id, byte[] state) {
            this.id = id;
            this.opened = id * 3;
            this.seen = id * 5;
            this.flags = id & 7;
            this.state = state;
        }
    }

    /** What dies young: a message handled and dropped. */
    static final class Message {
        final long id, sent;
        final byte[] body;

        Message(long id, byte[] body) {
            this.id = id;
            this.sent = id * 7;
            this.body = body;
        }
    }

    /** What a bounded cache holds: replaced, never added to. */
    static final class CacheEntry {
        final long key, stamp;
        final byte[] value;

        CacheEntry(long key, byte[] value) {
            this.key = key;
            this.stamp = key * 11;
            this.value = value;
        }
    }

    static Session[] sessions = new Session[1024];
    static int remembered;
    static final CacheEntry[] CACHE = new CacheEntry[CACHE_SIZE];
    static long handled;

    public static void main(String[] args) throws InterruptedException {
        long seconds = args.length > 0 ? Long.parseLong(args[0]) : 8;
        long end = System.currentTimeMillis() + seconds * 1000;
        // Filled by the same site that replaces its entries: full from the start.
        long round = 0;
        while (round * REPLACED_PER_ROUND < CACHE_SIZE) refresh(round++);
        while (System.currentTimeMillis() < end) {
            remember(round);
            handled += burst(round);
            refresh(round);
            round++;
            Thread.sleep(ROUND_MILLIS);
        }
        System.out.println(new StringBuilder("rounds ").append(round).append(", sessions ").append(remembered));
    }

    static void remember(long round) {
        for (int i = 0; i < LEAKED_PER_ROUND; i++) {
            if (remembered == sessions.length) sessions = java.util.Arrays.copyOf(sessions, remembered * 2);
            sessions[remembered++] = new Session(round * LEAKED_PER_ROUND + i, new byte[128]);
        }
    }

    static long burst(long round) {
        long sum = 0;
        for (int i = 0; i < MESSAGES_PER_ROUND; i++) {
            Message message = new Message(round + i, new byte[1024]);
            sum += message.body.length + message.sent;
        }
        return sum;
    }

    static void refresh(long round) {
        for (int i = 0; i < REPLACED_PER_ROUND; i++) {
            int slot = (int) ((round * REPLACED_PER_ROUND + i) % CACHE_SIZE);
            CACHE[slot] = new CacheEntry(round + i, new byte[256]);
        }
    }
}
