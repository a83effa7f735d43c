package qelt.e2e;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The host's counts that QUARNEL_HOST_STATS=1 prints to stderr at exit, in "Quarnel host:" lines: each
 * count with the words after it, as "5221 walks from signals, 7 by handshake", and the failed walks by
 * the walker's code, as "failed signal walks by code: -3: 13 -4: 1". Read as they come, whatever kinds
 * a host counts: a kind it adds or renames shows as it is.
 */
final class HostStats {
    private static final String PREFIX = "Quarnel host:";
    private static final String FAILURES = "by code:";
    /** A count and the words that say what it counts, up to the next comma, semicolon or bracket. */
    private static final Pattern COUNT = Pattern.compile("(\\d+) ([^,;()\\d]+)");
    private static final Pattern FAILURE = Pattern.compile("(-?\\d+): (\\d+)");

    /** Each kind's words and count, in the order printed. */
    final Map<String, Long> counts = new LinkedHashMap<>();
    /** Failed walks by the walker's code. */
    final Map<String, Long> failures = new LinkedHashMap<>();
    /** Whether the host printed its counts at all. */
    final boolean printed;

    private HostStats(boolean printed) {
        this.printed = printed;
    }

    static HostStats parse(String stderr) {
        List<String> lines = new ArrayList<>();
        for (String line : stderr.split("\n")) if (line.startsWith(PREFIX)) lines.add(line.substring(PREFIX.length()));
        HostStats stats = new HostStats(!lines.isEmpty());
        for (String line : lines) {
            int failures = line.indexOf(FAILURES);
            if (failures >= 0) {
                Matcher failure = FAILURE.matcher(line.substring(failures + FAILURES.length()));
                while (failure.find())
                    stats.failures.merge(failure.group(1), Long.parseLong(failure.group(2)), Long::sum);
                continue;
            }
            Matcher count = COUNT.matcher(line);
            while (count.find()) stats.counts.merge(count.group(2).trim(), Long.parseLong(count.group(1)), Long::sum);
        }
        return stats;
    }

    /** One line: the walks' counts (allocations left out), then the failures by code. */
    String describe() {
        if (!printed) return "no host statistics on stderr";
        List<String> parts = new ArrayList<>();
        counts.forEach((kind, count) -> {
            if (!kind.contains("allocation")) parts.add(count + " " + kind);
        });
        List<String> codes = new ArrayList<>();
        failures.forEach((code, count) -> codes.add(code + ": " + count));
        return String.join(", ", parts) + "; failed by code: " + (codes.isEmpty() ? "none" : String.join(", ", codes));
    }
}
