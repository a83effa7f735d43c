package qelt.trace.report;

import static org.junit.Assert.assertArrayEquals;

import org.junit.Test;

/** How the timeline's node budget is split among the threads of a window. */
public class TimelineDataTest {
    @Test
    public void smallTreesKeepAllTheirNodesAndTheBigOnesShareTheRest() {
        int[][][] cases = {
            {{3, 100, 5}, {50}, {3, 42, 5}},
            {{10, 10}, {4}, {2, 2}},
            {{10, 10, 10}, {1}, {1, 1, 1}},
            {{7}, {300}, {7}},
        };
        for (int[][] c : cases) assertArrayEquals(c[2], TimelineData.fairShares(c[0], c[1][0]));
    }
}
