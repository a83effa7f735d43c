package qelt.trace;

import static org.junit.Assert.assertEquals;

import org.junit.Test;

public class AgentCommandLineTest {
    @Test
    public void theAgentsOptionsAreFoundInEachWayOfLoadingIt() {
        String[][] cases = {
            {"-agentpath:/opt/q/libQuarnel.so=7,10,1", "7,10,1"},
            {"-agentpath:/opt/q/libQuarnel.so", ""},
            {"-agentlib:Quarnel=3", "3"},
            {"-XrunQuarnel:1,0,1", "1,0,1"},
            {"-XrunQuarnel", ""},
            {"-agentpath:/opt/other/libagent.so=x=1", null},
            {"-Dqelt.trace.out=libQuarnel.so=1", null},
        };
        for (String[] c : cases) assertEquals(c[0], c[1], AgentCommandLine.optionsIn(c[0]));
    }
}
