package qelt.trace.report;

import java.io.IOException;
import java.util.List;
import java.util.Map;

/**
 * heap.pb.gz: the live heap as a pprof profile, from the allocation-site
 * trees. Every site that allocated objects is a sample of its stack, with
 * the type as the leaf frame, so that the profile names what was allocated
 * as well as where. A type of the histogram with no recorded stack is one
 * sample of the type alone, with the histogram's counts: its objects are
 * live too. The sites carry no lines.
 */
final class HeapProfile {
    private HeapProfile() {}

    static final String FILE = "heap.pb.gz";

    static byte[] of(SavedReports reports) throws IOException {
        PprofBuilder profile = new PprofBuilder();
        profile.sampleType("inuse_objects", "count").sampleType("inuse_space", "bytes");
        profile.defaultSampleType("inuse_space").period("space", "bytes", 1);
        profile.times(reports.run.number(RunInfo.START_MILLIS), reports.run.number(RunInfo.END_MILLIS));
        Map<String, SiteNode> sites = reports.sites;
        for (Map.Entry<String, SiteNode> site : sites.entrySet()) {
            String type = DisplayText.of(site.getKey());
            long typeLocation = profile.location(type, 0, 0);
            for (SiteNode outermost : site.getValue().children) {
                addSamples(profile, type, outermost, new long[] {typeLocation});
            }
        }
        addUntraced(profile, reports.heap, sites);
        return profile.gzipped();
    }

    /** callers holds the type's location first, then the frames from the node's caller outwards. */
    private static void addSamples(PprofBuilder profile, String type, SiteNode node, long[] callers) {
        long[] stack = new long[callers.length + 1];
        stack[0] = callers[0];
        stack[1] = profile.location(DisplayText.of(node.name), 0, 0);
        System.arraycopy(callers, 1, stack, 2, callers.length - 1);
        if (node.ownObjects > 0 || node.ownBytes > 0) {
            profile.sample(stack, new long[] {node.ownObjects, node.ownBytes}, "type", type);
        }
        for (SiteNode callee : node.children) addSamples(profile, type, callee, stack);
    }

    private static void addUntraced(PprofBuilder profile, List<HeapType> histogram, Map<String, SiteNode> sites) {
        for (HeapType type : histogram) {
            SiteNode root = sites.get(type.name);
            if (root != null && !root.children.isEmpty()) continue;
            String name = DisplayText.of(type.name);
            long[] stack = {profile.location(name, 0, 0)};
            profile.sample(stack, new long[] {type.objects, type.bytes}, "type", name);
        }
    }
}
