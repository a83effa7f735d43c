package qelt.trace.cli;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import java.io.IOException;
import java.util.concurrent.CountDownLatch;
import org.junit.Test;

public class CommandTimeoutTest {
    @Test
    public void aCallThatNeverAnswersEndsAtTheLimitWithOneLineNamingTheCommandAndTheWait() {
        CommandTimeout timeout = new CommandTimeout("dump", 300);
        CountDownLatch never = new CountDownLatch(1);
        long start = System.nanoTime();
        try {
            timeout.call(4242, "answer the dump command", () -> {
                never.await();
                return null;
            });
            fail("the call came back");
        } catch (Failure failure) {
            assertEquals("dump: JVM 4242 did not answer the dump command within 300ms; it was left as it is"
                + " (--timeout sets the limit)", failure.getMessage());
        } catch (InterruptedException unexpected) {
            fail("interrupted");
        }
        long millis = (System.nanoTime() - start) / 1_000_000;
        assertTrue("ended after " + millis + " ms", millis >= 290 && millis < 5_000);
    }

    @Test
    public void theLimitCountsForTheWholeCommandUntilRenewed() throws Exception {
        CommandTimeout timeout = new CommandTimeout("stop", 400);
        Thread.sleep(450);
        try {
            timeout.call(1, "take the attach", () -> "too late");
            fail("a call past the limit ran on");
        } catch (Failure expected) {
            assertTrue(expected.getMessage(), expected.getMessage().startsWith("stop: JVM 1 did not take the attach"));
        }
        timeout.renew();
        assertEquals("in time", timeout.call(1, "take the attach", () -> "in time"));
    }

    @Test
    public void whatTheCallThrowsComesThroughAsItIs() {
        CommandTimeout timeout = new CommandTimeout("status", 10_000);
        try {
            timeout.call(1, "give the agent's status", () -> {
                throw new IOException("connection reset");
            });
            fail("no exception");
        } catch (IOException thrown) {
            assertEquals("connection reset", thrown.getMessage());
        }
    }

    @Test
    public void commandsThatWriteReportsWaitLongerThanStatusAndTimeoutSetsAnyLimit() {
        assertEquals(CommandTimeout.REPORTS_MILLIS, CommandTimeout.of(Arguments.parse("dump", "1")).limitMillis());
        assertEquals(CommandTimeout.REPORTS_MILLIS, CommandTimeout.of(Arguments.parse("start", "1")).limitMillis());
        assertEquals(CommandTimeout.STATUS_MILLIS, CommandTimeout.of(Arguments.parse("status", "1")).limitMillis());
        assertEquals(2_500, CommandTimeout.of(Arguments.parse("stop", "1", "--timeout", "2500ms")).limitMillis());
    }
}
