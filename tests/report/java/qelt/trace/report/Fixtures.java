package qelt.trace.report;

import java.io.File;
import java.io.IOException;

/** The hand-made report folders under tests/report/fixtures, found through QUARNEL_FIXTURES. */
final class Fixtures {
    private Fixtures() {}

    static File folder(String name) {
        String root = System.getenv("QUARNEL_FIXTURES");
        if (root == null) throw new IllegalStateException("QUARNEL_FIXTURES names no fixture folder");
        return new File(root, name);
    }

    static SavedReports load(String name) throws IOException {
        return SavedReports.load(folder(name));
    }
}
