package qelt.trace.report;

import java.util.ArrayList;
import java.util.List;

/** The lines of a report text: each ends in a line feed, and an empty text has none. */
final class TextLines {
    private TextLines() {}

    static List<String> of(String text) {
        List<String> lines = new ArrayList<>();
        int start = 0;
        while (start < text.length()) {
            int end = text.indexOf('\n', start);
            if (end < 0) end = text.length(); // a report cut short keeps its last line
            lines.add(text.substring(start, end));
            start = end + 1;
        }
        return lines;
    }
}
