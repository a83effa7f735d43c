package qelt.e2e;

import java.util.ArrayList;
import java.util.List;

/**
 * An allocation-site file: a tree of "method total totalBytes own ownBytes"
 * lines, each followed by "+", its callees and "-". At every node the totals
 * are its own objects plus its callees' totals.
 */
final class SiteReport {
    static final class Site {
        final String method;
        final long total, totalBytes, own, ownBytes;
        final List<Site> callees = new ArrayList<>();

        Site(String method, long total, long totalBytes, long own, long ownBytes) {
            this.method = method;
            this.total = total;
            this.totalBytes = totalBytes;
            this.own = own;
            this.ownBytes = ownBytes;
        }
    }

    Site root;
    final List<String> problems = new ArrayList<>();
    private final String[] lines;
    private int next;

    private SiteReport(String text) {
        lines = text.split("\n");
    }

    static SiteReport parse(String text) {
        SiteReport report = new SiteReport(text);
        report.root = report.readSite();
        if (report.next != report.lines.length) report.problems.add("text after the root block");
        return report;
    }

    private Site readSite() {
        if (next >= lines.length) {
            problems.add("the report ends inside a block");
            return null;
        }
        String[] fields = lines[next++].split(" ");
        if (fields.length < 5) {
            problems.add("not a site line: " + lines[next - 1]);
            return null;
        }
        int n = fields.length;
        Site site = new Site(String.join(" ", java.util.Arrays.copyOf(fields, n - 4)), Long.parseLong(fields[n - 4]),
                Long.parseLong(fields[n - 3]), Long.parseLong(fields[n - 2]), Long.parseLong(fields[n - 1]));
        expect("+");
        while (next < lines.length && !lines[next].equals("-")) {
            Site callee = readSite();
            if (callee == null) return site;
            site.callees.add(callee);
        }
        expect("-");
        long total = site.own, bytes = site.ownBytes;
        for (Site callee : site.callees) {
            total += callee.total;
            bytes += callee.totalBytes;
        }
        if (total != site.total || bytes != site.totalBytes) problems.add("totals do not add up at " + site.method);
        return site;
    }

    private void expect(String line) {
        if (next < lines.length && lines[next].equals(line)) next++;
        else problems.add("expected \"" + line + "\" at line " + (next + 1));
    }

    /** Objects allocated in methods whose name starts with the prefix, on paths through all the callers. */
    long ownCount(String methodPrefix, String... callerPrefixes) {
        return ownCount(root, methodPrefix, callerPrefixes, 0);
    }

    private static long ownCount(Site site, String methodPrefix, String[] callers, int matched) {
        if (site == null) return 0;
        int nowMatched = matched < callers.length && site.method.startsWith(callers[matched]) ? matched + 1 : matched;
        long count = site.method.startsWith(methodPrefix) && nowMatched == callers.length ? site.own : 0;
        for (Site callee : site.callees) count += ownCount(callee, methodPrefix, callers, nowMatched);
        return count;
    }
}
