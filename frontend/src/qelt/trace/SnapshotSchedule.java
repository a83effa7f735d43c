package qelt.trace;

import java.util.Map;
import qelt.trace.report.RunInfo;

/**
 * When the scheduled snapshots of one profile are due: snapshot k at
 * start + k * interval, counted from the start and not from the snapshot
 * before, so that the time a write takes does not push the ones after it.
 * A snapshot that cannot be begun at its due time (the write before ran
 * over, the JVM was held up) is taken late when it is at most half an
 * interval past it, and said to be late; later than that it is skipped,
 * and the next due time is waited for. The snapshot after says how many
 * due times were skipped before it, and its window spans them. So the
 * windows stay on the grid of due times, and none is hidden.
 *
 * <p>Times are wall-clock milliseconds, as the window times are; the caller
 * gives them, so that the schedule is told apart from any clock.
 */
final class SnapshotSchedule {
    private final long startMillis;
    /** The number of the next due time not yet taken or skipped, 1 the first. */
    private long next = 1;
    /** Due times skipped since the last snapshot taken. */
    private long skipped;

    SnapshotSchedule(long startMillis) {
        this.startMillis = startMillis;
    }

    /** A due time at which a snapshot is taken. */
    static final class Due {
        final long dueMillis;
        final long intervalMillis;
        /** How long after its due time the snapshot was begun. */
        final long lateMillis;
        /** Due times skipped right before this one. */
        final long skipped;

        Due(long dueMillis, long intervalMillis, long lateMillis, long skipped) {
            this.dueMillis = dueMillis;
            this.intervalMillis = intervalMillis;
            this.lateMillis = lateMillis;
            this.skipped = skipped;
        }

        /** Late enough to say: more than a tenth of the interval, what a wake-up's delay never is. */
        boolean late() {
            return lateMillis > intervalMillis / 10;
        }

        /** Its keys of meta.properties. */
        void putInto(Map<String, String> run) {
            run.put(RunInfo.SNAPSHOT_DUE_MILLIS, Long.toString(dueMillis));
            run.put(RunInfo.SNAPSHOT_INTERVAL_MILLIS, Long.toString(intervalMillis));
            if (late()) run.put(RunInfo.SNAPSHOT_LATE_MILLIS, Long.toString(lateMillis));
            if (skipped > 0) run.put(RunInfo.SNAPSHOT_SKIPPED, Long.toString(skipped));
        }
    }

    /**
     * The due time a snapshot is to be taken for at now, or null when none
     * is due; a due time returned, or passed over, is not returned again.
     */
    Due due(long now, long intervalMillis) {
        if (intervalMillis <= 0 || now < dueMillis(next, intervalMillis)) return null;
        long latest = Math.max(next, (now - startMillis) / intervalMillis);
        long late = now - dueMillis(latest, intervalMillis);
        if (late > intervalMillis / 2) {
            skipped += latest - next + 1;
            next = latest + 1;
            return null;
        }
        Due due = new Due(dueMillis(latest, intervalMillis), intervalMillis, late, skipped + latest - next);
        skipped = 0;
        next = latest + 1;
        return due;
    }

    /** Milliseconds from now until the next due time, 0 when it has come; -1 without an interval. */
    long untilDue(long now, long intervalMillis) {
        if (intervalMillis <= 0) return -1;
        return Math.max(0, dueMillis(next, intervalMillis) - now);
    }

    private long dueMillis(long number, long intervalMillis) {
        return startMillis + number * intervalMillis;
    }
}
