package qelt.trace.report;

import java.io.IOException;
import java.io.Writer;
import java.nio.charset.StandardCharsets;

/**
 * report.html: the page template with its style, its data and its script
 * written inline, so that the one file opens anywhere with no network. The
 * template, style and scripts are the files beside this class, built into
 * PageFiles.
 */
final class ReportPage {
    private ReportPage() {}

    static final String FILE = "report.html";

    private static final String[] SCRIPTS = {
        "page-common.js", "page-summary.js", "page-flame.js", "page-tables.js", "page-sites.js", "page-timeline.js",
        "page-range.js", "page-leaks.js", "page-alloc-flame.js",
        "page-names.js", "page-threads.js", "page-method.js",
        "page-main.js",
    };

    static void write(Writer out, String dataJson) throws IOException {
        write(out, "page.html", new String[] {"page.css"}, SCRIPTS, dataJson);
    }

    /** A page of these embedded files: the template, its styles and its scripts in order, with the data. */
    static void write(Writer out, String templateFile, String[] styles, String[] scripts, String dataJson)
            throws IOException {
        String template = resource(templateFile);
        int style = template.indexOf("<!--STYLE-->");
        int data = template.indexOf("<!--DATA-->");
        int script = template.indexOf("<!--SCRIPT-->");
        if (style < 0 || data < style || script < data) throw new IOException(templateFile + " lacks its markers");
        out.write(template, 0, style);
        out.write("<style>\n");
        for (String name : styles) out.write(resource(name));
        out.write("</style>");
        out.write(template, style + "<!--STYLE-->".length(), data - style - "<!--STYLE-->".length());
        // The JSON writer escapes "<", so the data cannot close this element early.
        out.write("<script type=\"application/json\" id=\"report-data\">");
        out.write(dataJson);
        out.write("</script>");
        out.write(template, data + "<!--DATA-->".length(), script - data - "<!--DATA-->".length());
        out.write("<script>\n(function () {\n'use strict';\n");
        for (String name : scripts) out.write(resource(name));
        out.write("})();\n</script>");
        int end = script + "<!--SCRIPT-->".length();
        out.write(template, end, template.length() - end);
    }

    private static String resource(String name) throws IOException {
        String[] hex = PageFiles.hex(name);
        if (hex == null) throw new IOException("the page file " + name + " was not built into the front end");
        int length = 0;
        for (String chunk : hex) length += chunk.length() / 2;
        byte[] bytes = new byte[length];
        int at = 0;
        for (String chunk : hex) {
            for (int i = 0; i + 1 < chunk.length(); i += 2) {
                int high = Character.digit(chunk.charAt(i), 16);
                int low = Character.digit(chunk.charAt(i + 1), 16);
                bytes[at++] = (byte) (high << 4 | low);
            }
        }
        return new String(bytes, StandardCharsets.UTF_8);
    }
}
