package qelt.trace;

import static org.junit.Assert.assertEquals;

import org.junit.Test;

public class ReportReserveTest {
    private static final long MIB = 1L << 20, GIB = 1L << 30;

    @Test
    public void theReserveFillsWholeRegionsOfG1sDefaultSize() {
        // The maximum heap, the region size HotSpot's G1 picks for it (-XX:+PrintFlagsFinal on
        // JDK 17 and 25), and the bytes the reserve takes with its header.
        long[][] cases = {
            {8 * MIB, MIB, MIB},
            {50 * MIB, MIB, 3 * MIB},
            {64 * MIB, MIB, 4 * MIB},
            {3 * GIB, 2 * MIB, 4 * MIB},
            {16 * GIB, 8 * MIB, 8 * MIB},
            {200 * GIB, 32 * MIB, 32 * MIB},
            {Long.MAX_VALUE, 32 * MIB, 32 * MIB},
        };
        for (long[] c : cases) {
            assertEquals("region of a heap of " + c[0], c[1], ReportReserve.regionSize(c[0]));
            assertEquals("reserve of a heap of " + c[0], c[2], ReportReserve.size(c[0]) + ReportReserve.ARRAY_HEADER);
        }
    }

    @Test
    public void anExhaustedHeapTakesTheReserveAndOneOversizedRequestDoesNot() {
        long heap = 64 * MIB;
        ReportReserve reserve = new ReportReserve(heap);
        int held = ReportReserve.size(heap);
        assertEquals(held, reserve.held());
        reserve.heapExhausted(heap, 40 * MIB);
        assertEquals(held, reserve.held());
        reserve.heapExhausted(heap, 2 * MIB);
        assertEquals(0, reserve.held());
    }
}
