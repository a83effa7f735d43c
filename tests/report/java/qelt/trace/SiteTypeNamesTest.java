package qelt.trace;

import static org.junit.Assert.assertEquals;

import java.util.Arrays;
import org.junit.Test;

/** The types whose sites are fetched: by the names the agent holds, not by their lines in heap.txt. */
public class SiteTypeNamesTest {
    @Test
    public void heapLinesGiveTheTypesTrueNames() {
        String heap = "app.Odd\\nType 3000 48000\nCol\\tA 2000 32000\nodd type|name[] 1 2048\nC:\\\\new 1 1024\n";
        assertEquals(Arrays.asList("app.Odd\nType", "Col\tA", "odd type|name[]", "C:\\new"),
                ReportWriter.typeNames(Bytes.of(heap)));
    }
}
