package qelt.trace;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.util.Map;
import java.util.TreeMap;
import qelt.trace.report.SafeFiles;

/**
 * Writes properties in the form {@link java.util.Properties#load} reads, with
 * the keys sorted and no date line: {@code Properties.store} formats the date
 * through the time-zone and calendar classes, which cost a JVM at shut-down
 * more than everything else the run record does.
 */
final class PropertiesText {
    private PropertiesText() {}

    static void write(File file, String comment, Map<String, String> properties) throws IOException {
        StringBuilder text = new StringBuilder();
        text.append('#').append(escape(comment, false)).append('\n');
        for (Map.Entry<String, String> entry : new TreeMap<>(properties).entrySet()) {
            text.append(escape(entry.getKey(), true)).append('=').append(escape(entry.getValue(), false)).append('\n');
        }
        SafeFiles.write(file, text.toString().getBytes(StandardCharsets.ISO_8859_1));
    }

    /** The text as a key (every blank escaped) or a value (a leading blank escaped). */
    static String escape(String text, boolean key) {
        StringBuilder out = new StringBuilder(text.length());
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            switch (c) {
                case '\\': out.append("\\\\"); break;
                case '\t': out.append("\\t"); break;
                case '\n': out.append("\\n"); break;
                case '\r': out.append("\\r"); break;
                case '\f': out.append("\\f"); break;
                case '=': case ':': case '#': case '!': out.append('\\').append(c); break;
                case ' ': out.append(key || i == 0 ? "\\ " : " "); break;
                default:
                    if (c < 0x20 || c > 0x7e) unicodeEscape(out, c);
                    else out.append(c);
            }
        }
        return out.toString();
    }

    private static void unicodeEscape(StringBuilder out, char c) {
        out.append("\\u");
        for (int shift = 12; shift >= 0; shift -= 4) out.append("0123456789ABCDEF".charAt((c >> shift) & 0xF));
    }
}
