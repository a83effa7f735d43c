package qelt.trace.report;

import static org.junit.Assert.assertEquals;

import java.io.IOException;
import org.junit.Test;

public class CollapsedStacksTest {
    @Test
    public void oneLinePerStackWithTheThreadsMerged() throws IOException {
        SavedReports reports = Fixtures.load("small");
        String expected = String.join("\n",
                "app.Main.run 1",
                "app.Main.run;app.Parser.parse 4",
                "app.Main.run;app.Parser.parse;app.Render.draw 1",
                "app.Main.run;app.Parser.parse;app.Odd|name.get 1",
                "app.Main.run;app.Render.draw 2",
                "app.Main.run;<img src=x onerror=window.__pwned=1>.m 1") + "\n";
        String collapsed = CollapsedStacks.of(reports.sampling);
        assertEquals(expected, collapsed);
        long sum = 0;
        for (String line : TextLines.of(collapsed)) sum += Long.parseLong(line.substring(line.lastIndexOf(' ') + 1));
        assertEquals(reports.sampling.treeSamples(), sum);
    }

    @Test
    public void framesHoldNoSeparatorOrLineEnd() {
        Object[][] cases = {
            {"a.B.c(()V)", "a.B.c(()V)"},
            {"a.B.c((Ljava/lang/String;[I)V)", "a.B.c((Ljava/lang/String,[I)V)"},
            {"bad\nname\t1", "bad\\nname\\t1"}, // escaped as in cpu.txt
            {"caf\u00e9.\uD835\uDD38(()V)", "caf\u00e9.\uD835\uDD38(()V)"}, // letters outside ASCII as they are
        };
        for (Object[] c : cases) assertEquals(c[0].toString(), c[1], CollapsedStacks.frame((String) c[0]));
    }

    @Test
    public void noSamplesNoLines() throws IOException {
        assertEquals("", CollapsedStacks.of(Fixtures.load("empty").sampling));
    }
}
