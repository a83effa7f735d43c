package qelt.trace;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;

import java.util.HashMap;
import java.util.Map;
import org.junit.Test;

/** The due times of the scheduled snapshots, on a clock of the test's own. */
public class SnapshotScheduleTest {
    private static final long START = 1766376000000L;
    private static final long SECOND = 1000;

    @Test
    public void dueTimesCountFromTheStartAndAWriteThatRanOverMakesTheNextLateOrSkipped() {
        SnapshotSchedule schedule = new SnapshotSchedule(START);
        // asked at (ms after the start), due time taken (-1: none), late by, skipped before it, then due in
        long[][] steps = {
            {999, -1, 0, 0, 1},
            {1000, 1000, 0, 0, 1000},
            // Asked again before the next is due: nothing, and the time left.
            {1500, -1, 0, 0, 500},
            // A write that ran 300 ms past the next due time: that one is taken, late.
            {2300, 2000, 300, 0, 700},
            // 600 ms past the due time, more than half an interval: skipped, and the next one waited for.
            {3600, -1, 0, 0, 400},
            {4000, 4000, 0, 1, 1000},
            // Due times passed whole are skipped, the latest taken late: the grid holds.
            {6200, 6000, 200, 1, 800},
            {9700, -1, 0, 0, 300},
            {10050, 10000, 50, 3, 950},
        };
        for (long[] step : steps) {
            String at = "at " + step[0] + " ms";
            long now = START + step[0];
            SnapshotSchedule.Due due = schedule.due(now, SECOND);
            if (step[1] < 0) {
                assertNull(at, due);
            } else {
                assertEquals(at, START + step[1], due.dueMillis);
                assertEquals(at, step[2], due.lateMillis);
                assertEquals(at, step[3], due.skipped);
            }
            assertEquals(at, step[4], schedule.untilDue(now, SECOND));
        }
    }

    @Test
    public void theKeysOfMetaPropertiesSayOnlyWhatHappened() {
        // due, late by, skipped: the keys written
        Object[][] cases = {
            {new SnapshotSchedule.Due(START + 5000, SECOND, 40, 0),
             "{snapshot.due.millis=" + (START + 5000) + ", snapshot.interval.millis=1000}"},
            {new SnapshotSchedule.Due(START + 5000, SECOND, 300, 0),
             "{snapshot.due.millis=" + (START + 5000) + ", snapshot.interval.millis=1000, snapshot.late.millis=300}"},
            {new SnapshotSchedule.Due(START + 5000, SECOND, 0, 2),
             "{snapshot.due.millis=" + (START + 5000) + ", snapshot.interval.millis=1000, snapshot.skipped=2}"},
        };
        for (Object[] c : cases) {
            Map<String, String> run = new HashMap<>();
            ((SnapshotSchedule.Due) c[0]).putInto(run);
            assertEquals(c[1], new java.util.TreeMap<>(run).toString());
        }
    }

    @Test
    public void withoutAnIntervalNothingIsDue() {
        SnapshotSchedule schedule = new SnapshotSchedule(START);
        assertNull(schedule.due(START + 60_000, 0));
        assertEquals(-1, schedule.untilDue(START + 60_000, 0));
    }
}
