package qelt.trace.report;

import java.io.IOException;
import java.io.Writer;

/**
 * diff.html: its template with the report page's style and its own, the
 * data, and the scripts it shares with report.html (the helpers and the
 * flame graph) before its own, all inline, so that the one file opens
 * anywhere with no network.
 */
final class DiffPage {
    private DiffPage() {}

    static final String FILE = "diff.html";

    private static final String[] STYLES = {"page.css", "diff.css"};
    private static final String[] SCRIPTS = {
        "page-common.js", "page-flame.js", "page-diff-flame.js", "page-diff-tables.js", "page-diff-main.js",
    };

    static void write(Writer out, String dataJson) throws IOException {
        ReportPage.write(out, FILE, STYLES, SCRIPTS, dataJson);
    }
}
