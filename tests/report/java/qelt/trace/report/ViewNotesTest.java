package qelt.trace.report;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import java.io.IOException;
import org.junit.Test;

public class ViewNotesTest {
    @Test
    public void optionsReadAsTheAgentReadsThem() {
        Object[][] cases = {
            // text, mask, depth, sampling
            {"3,10,1", 3, 10, true},
            {"1", 1, 10, false},
            {"1,,1", 1, 1, false},
            {"0,10,2", 0, 10, false},
            {"7,0,1,whatever", 7, 0, true},
            {" 2x,abc,01", 2, 0, true},
            {"", 0, 10, false},
        };
        for (Object[] c : cases) {
            AgentOptions options = AgentOptions.parse((String) c[0]);
            assertEquals(c[0] + " mask", c[1], options.mask);
            assertEquals(c[0] + " depth", c[2], options.traceDepth);
            assertEquals(c[0] + " sampling", c[3], options.sampling);
        }
        assertNull(AgentOptions.parse(null));
    }

    @Test
    public void emptyViewsSayHowToGetTheirData() throws IOException {
        SavedReports empty = Fixtures.load("empty"); // options "1": no sampling, no heap
        assertEquals(ViewNotes.SAMPLING_OFF, ViewNotes.cpu(empty));
        assertTrue(ViewNotes.cpu(empty).startsWith("Sampling was off: start with the third option 1 to sample CPU"));
        assertEquals(ViewNotes.HEAP_OFF, ViewNotes.heap(empty));
        assertEquals(ViewNotes.HEAP_OFF, ViewNotes.sites(empty));
    }

    @Test
    public void viewsWithDataHaveNoNote() throws IOException {
        SavedReports small = Fixtures.load("small");
        assertNull(ViewNotes.cpu(small));
        assertNull(ViewNotes.heap(small));
        assertNull(ViewNotes.sites(small));
    }

    @Test
    public void filtersAreExplained() {
        assertEquals("only methods whose names begin with \"app.\"", ViewNotes.filterMeaning("__P__app."));
        assertEquals("no methods whose names begin with \"sun.\"", ViewNotes.filterMeaning("__M__sun."));
        assertTrue(ViewNotes.filterMeaning("x__P__app.").contains("no effect"));
    }
}
