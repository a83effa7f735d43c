package qelt.e2e;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The data of a rendered report.html (its report-data element), read into
 * maps, lists, strings, longs, booleans and null. Enough JSON for the page's
 * own writer; the examples' trees are shallow, so it may recurse.
 */
final class PageJson {
    private final String text;
    private int at;

    private PageJson(String text) {
        this.text = text;
    }

    /** The page's data, or null when the page has no data element. */
    static Object ofPage(String page) {
        String open = "<script type=\"application/json\" id=\"report-data\">";
        int start = page.indexOf(open);
        int end = start < 0 ? -1 : page.indexOf("</script>", start);
        if (end < 0) return null;
        return new PageJson(page.substring(start + open.length(), end)).value();
    }

    private Object value() {
        char c = text.charAt(at);
        if (c == '{') return object();
        if (c == '[') return array();
        if (c == '"') return string();
        for (String word : new String[] {"null", "true", "false"}) {
            if (text.startsWith(word, at)) {
                at += word.length();
                return word.equals("null") ? null : Boolean.valueOf(word.equals("true"));
            }
        }
        int start = at;
        while (at < text.length() && "-0123456789".indexOf(text.charAt(at)) >= 0) at++;
        return Long.valueOf(text.substring(start, at));
    }

    private Map<String, Object> object() {
        Map<String, Object> members = new LinkedHashMap<>();
        at++;
        while (text.charAt(at) != '}') {
            String name = string();
            at++;  // ':'
            members.put(name, value());
            if (text.charAt(at) == ',') at++;
        }
        at++;
        return members;
    }

    private List<Object> array() {
        List<Object> values = new ArrayList<>();
        at++;
        while (text.charAt(at) != ']') {
            values.add(value());
            if (text.charAt(at) == ',') at++;
        }
        at++;
        return values;
    }

    private String string() {
        StringBuilder out = new StringBuilder();
        at++;
        for (char c = text.charAt(at); c != '"'; c = text.charAt(at)) {
            if (c == '\\') {
                char escaped = text.charAt(++at);
                if (escaped == 'u') {
                    out.append((char) Integer.parseInt(text.substring(at + 1, at + 5), 16));
                    at += 4;
                } else {
                    out.append(escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped);
                }
            } else {
                out.append(c);
            }
            at++;
        }
        at++;
        return out.toString();
    }
}
