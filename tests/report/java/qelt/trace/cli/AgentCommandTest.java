package qelt.trace.cli;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import java.util.Arrays;
import org.junit.Test;

public class AgentCommandTest {
    private static final ProfileOptions CPU = ProfileOptions.parse("0,10,1");

    @Test
    public void commandsCarryTheirValuesBetweenCommas() {
        assertEquals("start,0,10,1", AgentCommand.start(CPU, null, null, null));
        assertEquals("start,0,10,1,out=/srv/p,interval=5", AgentCommand.start(CPU, "/srv/p", 5L, null));
        assertEquals("start,0,10,1,interval=0", AgentCommand.start(CPU, null, 0L, null));
        assertEquals("start,0,10,1,heapSampling=512k", AgentCommand.start(CPU, null, null, "512k"));
        assertEquals("dump", AgentCommand.dump(null));
        assertEquals("stop,/srv/p", AgentCommand.stop("/srv/p"));
        assertEquals("dump,collect", AgentCommand.dump(null, true));
        assertEquals("stop,collect,/srv/p", AgentCommand.stop("/srv/p", true));
        assertEquals("status,quiet", AgentCommand.status());
        assertEquals("start", AgentCommand.word("start,0,10,1,out=/x"));
        assertEquals("dump", AgentCommand.word("dump"));
    }

    @Test
    public void repliesAreOkOrErrorAndTheirText() {
        AgentReply ok = AgentReply.parse("ok /srv/p/report.html\n");
        assertTrue(ok.ok);
        assertEquals("/srv/p/report.html", ok.text);
        AgentReply error = AgentReply.parse("error cannot write into /srv/p: Permission denied");
        assertFalse(error.ok);
        assertEquals("cannot write into /srv/p: Permission denied", error.text);
        assertEquals("", AgentReply.parse("ok").text);
        assertNull(AgentReply.parse("okay then"));
        assertNull(AgentReply.parse(""));
        assertNull(AgentReply.parse(null));
    }

    @Test
    public void runPutsTheAgentsFlagsRightAfterTheJavaWord() {
        assertEquals(
            Arrays.asList("/jdk/bin/java", "-agentpath:/q/lib/libQuarnel.so=7,10,1", "-Dqelt.trace.out=/w/o",
                "-Dqelt.trace.interval=10", "-Dqelt.trace.heapSampling=1m", "-Xmx1g", "-jar", "app.jar", "--out", "x"),
            ProgramRun.command(Arrays.asList("/jdk/bin/java", "-Xmx1g", "-jar", "app.jar", "--out", "x"),
                "/q/lib/libQuarnel.so", ProfileOptions.parse("7,10,1"), "/w/o", 10L, "1m"));
        assertEquals(Arrays.asList("java", "-agentpath:/l/libQuarnel.so=0,10,1", "-Dqelt.trace.out=/o"),
            ProgramRun.command(Arrays.asList("java"), "/l/libQuarnel.so", CPU, "/o", null, null));
    }
}
