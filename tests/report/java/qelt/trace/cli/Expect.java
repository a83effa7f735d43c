package qelt.trace.cli;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.fail;

/** The client's tests' check of a Failure's one line. */
final class Expect {
    private Expect() {}

    static void failure(String message, Runnable action) {
        try {
            action.run();
            fail("no failure: " + message);
        } catch (Failure failure) {
            assertEquals(message, failure.getMessage());
        }
    }
}
