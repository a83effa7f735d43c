package qelt.trace.report;

import java.io.IOException;
import java.io.Writer;
import java.nio.charset.StandardCharsets;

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
        String template = resource("diff.html");
        int style = template.indexOf("<!--STYLE-->");
        int data = template.indexOf("<!--DATA-->");
        int script = template.indexOf("<!--SCRIPT-->");
        if (style < 0 || data < style || script < data) throw new IOException("diff.html lacks its markers");
        out.write(template, 0, style);
        out.write("<style>\n");
        for (String name : STYLES) out.write(resource(name));
        out.write("</style>");
        out.write(template, style + "<!--STYLE-->".length(), data - style - "<!--STYLE-->".length());
        // The JSON writer escapes "<", so the data cannot close this element early.
        out.write("<script type=\"application/json\" id=\"report-data\">");
        out.write(dataJson);
        out.write("</script>");
        out.write(template, data + "<!--DATA-->".length(), script - data - "<!--DATA-->".length());
        out.write("<script>\n(function () {\n'use strict';\n");
        for (String name : SCRIPTS) out.write(resource(name));
        out.write("})();\n</script>");
        int end = script + "<!--SCRIPT-->".length();
        out.write(template, end, template.length() - end);
    }

    /** A page file as the build embedded it (PageFiles), decoded. */
    private static String resource(String name) throws IOException {
        String[] hex = PageFiles.hex(name);
        if (hex == null) throw new IOException("the page file " + name + " was not built into the front end");
        StringBuilder joined = new StringBuilder();
        for (String chunk : hex) joined.append(chunk);
        byte[] bytes = new byte[joined.length() / 2];
        for (int i = 0; i < bytes.length; i++) {
            bytes[i] = (byte) (Character.digit(joined.charAt(2 * i), 16) << 4
                    | Character.digit(joined.charAt(2 * i + 1), 16));
        }
        return new String(bytes, StandardCharsets.UTF_8);
    }
}
