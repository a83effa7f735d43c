package qelt.trace.report;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.io.IOException;
import java.io.StringWriter;
import org.junit.Test;

public class ReportPageTest {
    private static int occurrences(String text, String part) {
        int count = 0;
        for (int at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + 1)) count++;
        return count;
    }

    @Test
    public void thePageCarriesItsStyleDataAndScriptInline() throws IOException {
        StringWriter page = new StringWriter();
        ReportPage.write(page, "{\"probe\":\"\\u003c/script\\u003e\"}");
        String html = page.toString();
        assertTrue(html.startsWith("<!DOCTYPE html>"));
        assertTrue(html.contains("<script type=\"application/json\" id=\"report-data\">"
                + "{\"probe\":\"\\u003c/script\\u003e\"}</script>"));
        assertEquals("no marker of the template is left", 0, occurrences(html, "<!--STYLE-->")
                + occurrences(html, "<!--DATA-->") + occurrences(html, "<!--SCRIPT-->"));
        assertEquals("the data and the script, each closed once", 2, occurrences(html, "</script>"));
        assertTrue("every script file is in", html.contains("function renderFlame()")
                && html.contains("function renderSites()") && html.contains("function shortName("));
        assertTrue("nothing is fetched", !html.contains("src=\"http") && !html.contains("href=\"http"));
    }
}
