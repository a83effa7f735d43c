package qelt.trace.cli;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import java.util.Arrays;
import java.util.List;
import org.junit.Test;

public class AgentStatusTest {
    private static final String RUNNING = "state=running;since=1766400000000;options=2,10,1;loaded=attach;"
        + "samples=4812;live=61234;out=/srv/out;interval=5;snapshots=3";

    @Test
    public void theStatusPropertyIsReadFieldByField() {
        AgentStatus status = AgentStatus.parse(RUNNING);
        assertTrue(status.running());
        assertEquals("2,10,1", status.optionsText());
        assertTrue(ProfileOptions.parse("2,10,1").sameAs(status.options()));
        assertEquals(4812, status.count("samples"));
        assertEquals(61234, status.count("live"));
        assertEquals(3, status.count("snapshots"));
        assertEquals("running 2,10,1, 4812 samples, 61234 live", status.summary());
        assertEquals("running 2,10,1, 4812 samples, 61234 sampled live",
            AgentStatus.parse("state=running;options=2,10,1;samples=4812;live=61234;heapSampling=524288").summary());
        assertEquals("12s of 30s   4812 samples   heap: every allocation, 61234 live objects",
            Progress.line(12_400, 30_000, status));
    }

    @Test
    public void theProgressLineSaysHowTheHeapIsTracked() {
        String[][] cases = {
            {"options=2,10,1;samples=9;live=70;heapSampling=524288",
                "1s of 2s   9 samples   heap: sampled every 512 KiB, 70 sampled live objects"},
            {"options=2,10,0;live=70;heapSampling=1000",
                "1s of 2s   heap: sampled every 1000 bytes, 70 sampled live objects"},
            {"options=7,10,1;samples=9;live=70", "1s of 2s   9 samples   heap: every allocation, 70 live objects"},
            {"options=0,10,1;samples=9;live=0", "1s of 2s   9 samples"},
        };
        for (String[] c : cases) assertEquals(c[0], c[1], Progress.line(1_000, 2_000, AgentStatus.parse(c[0])));
    }

    @Test
    public void aPartOrOddStatusIsReadAsFarAsItGoes() {
        AgentStatus stopped = AgentStatus.parse("state=stopped;samples=x;;junk;out=/a=b;options=");
        assertFalse(stopped.running());
        assertEquals("stopped", stopped.summary());
        assertEquals(-1, stopped.count("samples"));
        assertEquals(-1, stopped.count("live"));
        assertNull(stopped.options());
        assertEquals("unknown", AgentStatus.parse("state=unknown").summary());
        assertEquals("?", AgentStatus.parse("samples=3").state());
        assertNull(AgentStatus.parse(null));
        assertNull(AgentStatus.parse("  "));
        assertEquals("2m05s of 5m00s", Progress.line(125_000, 300_000, null));
        assertEquals("1s of 2s   7 samples", Progress.line(1_000, 2_000, AgentStatus.parse("samples=7;live=3")));
    }

    @Test
    public void theListsColumnsAreAsWideAsTheirWidestCell() {
        List<String[]> rows = Arrays.asList(
            new String[] {"PID", "QUARNEL", "MAIN CLASS"},
            new String[] {"31158", "running 2,10,1, 1743 samples, 150 live", "app.Main --port 80"},
            new String[] {"7", "-", ""});
        assertEquals(Arrays.asList(
            "PID    QUARNEL                                 MAIN CLASS",
            "31158  running 2,10,1, 1743 samples, 150 live  app.Main --port 80",
            "7      -"), JvmList.table(rows));
    }

    @Test
    public void theProfilesPlanFollowsWhatTheAgentDoes() {
        ProfileOptions asked = ProfileOptions.parse("2,10,1");
        assertEquals(ProfilePlan.LOAD, ProfilePlan.choose(false, null, asked));
        assertEquals(ProfilePlan.START, ProfilePlan.choose(true, null, asked));
        assertEquals(ProfilePlan.START, ProfilePlan.choose(true, AgentStatus.parse("state=stopped;options=7,10,1"), asked));
        assertEquals(ProfilePlan.JOIN, ProfilePlan.choose(true, AgentStatus.parse(RUNNING), asked));
        assertEquals("dump,/o", ProfilePlan.JOIN.endCommand("/o", false));
        assertEquals("stop,/o", ProfilePlan.START.endCommand("/o", false));
        assertEquals("stop,collect,/o", ProfilePlan.LOAD.endCommand("/o", true));
        assertEquals("dump,collect,/o", ProfilePlan.JOIN.endCommand("/o", true));
        String[][] others = {
            {"state=running;options=7,10,1", "7,10,1"},
            {"state=running;options=2,10,0", "2,10,0"},
            {"state=running", "?"},
        };
        for (String[] c : others) {
            try {
                ProfilePlan.choose(true, AgentStatus.parse(c[0]), asked);
                fail("joined " + c[0]);
            } catch (Failure failure) {
                assertEquals("the agent already runs with options " + c[1] + " (asked for 2,10,1)", failure.getMessage());
            }
        }
    }
}
