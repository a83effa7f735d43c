package qelt.trace;

import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/** What the front end tells on standard error while a piece of a test runs. */
final class StandardError {
    private StandardError() {}

    interface Action {
        void run() throws Exception;
    }

    /** The lines told while action ran. */
    static List<String> linesDuring(Action action) throws Exception {
        PrintStream err = System.err;
        ByteArrayOutputStream captured = new ByteArrayOutputStream();
        System.setErr(new PrintStream(captured, true, "UTF-8"));
        try {
            action.run();
        } finally {
            System.setErr(err);
        }
        String text = new String(captured.toByteArray(), StandardCharsets.UTF_8);
        return text.isEmpty() ? new ArrayList<String>() : new ArrayList<>(Arrays.asList(text.split("\n")));
    }
}
