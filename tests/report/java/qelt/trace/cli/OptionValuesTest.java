package qelt.trace.cli;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import org.junit.Test;

public class OptionValuesTest {
    @Test
    public void durationsAreMillisecondsSecondsMinutesOrBareSeconds() {
        Object[][] cases = {
            {"500ms", 500L}, {"30s", 30_000L}, {"2m", 120_000L}, {"45", 45_000L}, {"0", 0L},
            {"007s", 7_000L}, {"999999999999", 999_999_999_999_000L},
            {"", null}, {"s", null}, {"ms", null}, {"1.5s", null}, {"-3s", null}, {"3h", null},
            {"3 s", null}, {"1m30s", null}, {"9999999999999", null}, {"٣s", null},
        };
        for (Object[] c : cases) assertEquals("[" + c[0] + "]", c[1], DurationText.millis((String) c[0]));
    }

    @Test
    public void intervalsAreWholeSecondsAndZeroMeansNone() {
        assertEquals(5, OptionValues.interval("5"));
        assertEquals(120, OptionValues.interval("2m"));
        assertEquals(0, OptionValues.interval("0"));
        assertEquals(2, OptionValues.interval("2000ms"));
    }

    @Test
    public void aModeIsTakenWhereTheAgentWouldTakeItAndABadOneRefused() {
        Arguments profile = Arguments.parse("profile", "42", "--mode", "640");
        assertEquals("640", profile.mode.toString());
        assertEquals("start,0,10,1,out=/o,mode=640", AgentCommand.start(profile.options, "/o", null, null, profile.mode));
        assertEquals("644", Arguments.parse("report", "dir", "--mode=644").mode.toString());
        assertNull(Arguments.parse("start", "42").mode);
        Expect.failure("bad --mode 755: give an octal mode of the reports with the owner's read and write, such as "
                + "600, 640 or 644", () -> Arguments.parse("run", "--mode", "755", "--", "java", "A"));
        Expect.failure("dump does not take --mode", () -> Arguments.parse("dump", "42", "--mode", "600"));
    }

    @Test
    public void heapSamplingIsASizeBelowTwoGigabytes() {
        for (String good : new String[] {"0", "4096", "512k", "1M", "2047m", "1g"}) {
            assertEquals(good, OptionValues.heapSampling(good));
        }
        for (String bad : new String[] {"", "512kb", "-1", "1.5m", "2g", "2048m", "k"}) {
            try {
                OptionValues.heapSampling(bad);
                fail("accepted " + bad);
            } catch (Failure expected) {
                assertTrue(expected.getMessage(), expected.getMessage().startsWith("bad --heap-sampling"));
            }
        }
    }

    @Test
    public void optionsAreThreeNumbersInTheAgentsRanges() {
        ProfileOptions options = ProfileOptions.parse("7,64,1");
        assertEquals(7, options.mask);
        assertEquals(64, options.depth);
        assertEquals(1, options.sampling);
        assertEquals("0,0,0", ProfileOptions.parse("0,0,0").text());
        String three = "give three numbers mask,depth,sampling, as 0,10,1";
        String[][] bad = {
            {"2,10", three}, {"2,10,1,0", three}, {"", three}, {"2,,1", three}, {"a,10,1", three},
            {"2,-1,1", three}, {" 2,10,1", three}, {"2,10,1,", three}, {"9999999999,1,1", three},
            {"8,10,1", "the mask is 0 to 7 (1 classes, 2 heap, 4 monitor waits, added up)"},
            {"2,65,1", "the depth is 0 to 64"},
            {"2,10,2", "sampling is 0 (off) or 1 (on)"},
        };
        for (String[] c : bad) {
            try {
                ProfileOptions.parse(c[0]);
                fail("accepted " + c[0]);
            } catch (Failure failure) {
                assertEquals("bad --options " + c[0] + ": " + c[1], failure.getMessage());
            }
        }
    }

    @Test
    public void theStatusOptionsCompareByTheirNumbers() {
        ProfileOptions asked = ProfileOptions.parse("2,10,1");
        assertTrue(asked.sameAs(ProfileOptions.ofStatus("2,10,1")));
        assertTrue(asked.sameAs(ProfileOptions.ofStatus("02,10,1")));
        assertFalse(asked.sameAs(ProfileOptions.ofStatus("2,10,0")));
        assertFalse(asked.sameAs(ProfileOptions.ofStatus("2,-1,1")));
        assertNull(ProfileOptions.ofStatus("2,10"));
        assertNull(ProfileOptions.ofStatus("x,10,1"));
        assertFalse(asked.sameAs(null));
    }
}
