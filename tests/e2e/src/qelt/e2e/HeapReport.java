package qelt.e2e;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/** heap.txt: "type count bytes" lines, largest type first, none below 1024 bytes. */
final class HeapReport {
    final Map<String, long[]> types = new LinkedHashMap<>();
    final List<String> problems = new ArrayList<>();

    static HeapReport parse(String text) {
        HeapReport report = new HeapReport();
        long previousBytes = Long.MAX_VALUE;
        for (String line : text.isEmpty() ? new String[0] : text.split("\n")) {
            int bytesAt = line.lastIndexOf(' ');
            int countAt = bytesAt > 0 ? line.lastIndexOf(' ', bytesAt - 1) : -1;
            if (countAt <= 0) {
                report.problems.add("not a histogram line: " + line);
                continue;
            }
            long count = Long.parseLong(line.substring(countAt + 1, bytesAt));
            long bytes = Long.parseLong(line.substring(bytesAt + 1));
            if (bytes > previousBytes) report.problems.add("out of order: " + line);
            if (bytes < 1024) report.problems.add("below 1024 bytes: " + line);
            previousBytes = bytes;
            long[] totals = report.types.computeIfAbsent(line.substring(0, countAt), t -> new long[2]);
            totals[0] += count;
            totals[1] += bytes;
        }
        return report;
    }

    /** Objects of the type, 0 when it is not listed. */
    long count(String type) {
        long[] totals = types.get(type);
        return totals == null ? 0 : totals[0];
    }
}
