package qelt.trace.cli;

import static org.junit.Assert.assertEquals;

import java.util.Arrays;
import org.junit.Test;

/** The diff command's line: two folders, before then after, and --out. */
public class DiffArgumentsTest {
    @Test
    public void diffTakesBeforeAfterAndOut() {
        Arguments arguments = Arguments.parse("diff", "old", "new", "--out", "cmp");
        assertEquals(Arrays.asList("old", "new", "cmp"), Arrays.asList(arguments.folder, arguments.afterFolder,
                arguments.out));
        assertEquals("diff", Arguments.parse("diff", "--help").help);
        String[][] bad = {
            {"diff needs two report folders, before and after", "diff", "old"},
            {"unexpected argument third", "diff", "old", "new", "third"},
            {"diff does not take --options", "diff", "old", "new", "--options", "0,10,1"},
        };
        for (String[] c : bad) Expect.failure(c[0], () -> Arguments.parse(Arrays.copyOfRange(c, 1, c.length)));
    }
}
