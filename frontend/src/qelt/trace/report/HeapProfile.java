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
 * live too. The sites carry no lines; methods are named as FrameNames
 * gives them. Every sample carries the run's labels (ProfileHeader); after
 * an attach or a restart the comment says since when objects are counted,
 * and with heap sampling that the numbers are estimates (HeapSampling) and,
 * type by type as heap.txt lists them, how far each may be off (SampleError).
 */
final class HeapProfile {
    private HeapProfile() {}

    static final String FILE = "heap.pb.gz";

    static byte[] of(SavedReports reports) throws IOException {
        PprofBuilder profile = new PprofBuilder();
        profile.sampleType("inuse_objects", "count").sampleType("inuse_space", "bytes");
        profile.defaultSampleType("inuse_space").period("space", "bytes", 1);
        ProfileHeader.apply(profile, reports.run, RunInfo.START_MILLIS, RunInfo.END_MILLIS);
        String coverage = ViewNotes.heapCoverage(reports.run);
        if (coverage != null) profile.comment(coverage);
        String estimate = HeapSampling.note(reports.run);
        if (estimate != null) profile.comment(estimate);
        addErrors(profile, reports.heap, reports.heapErrors);
        Map<String, SiteNode> sites = reports.sites;
        FrameNames names = new FrameNames();
        for (Map.Entry<String, SiteNode> site : sites.entrySet()) {
            names.add(site.getKey());
            addNames(names, site.getValue());
        }
        for (Map.Entry<String, SiteNode> site : sites.entrySet()) {
            String type = site.getKey();
            long typeLocation = profile.location(type, 0, 0);
            for (SiteNode outermost : site.getValue().children) {
                addSamples(profile, names, type, typeLocation, outermost);
            }
        }
        addUntraced(profile, reports.heap, sites);
        return profile.gzipped();
    }

    /** The types whose estimates the comment qualifies, the largest first: as many as sites/ has trees. */
    static final int MOST_ERRORS = 20;

    private static void addErrors(PprofBuilder profile, List<HeapType> histogram, Map<String, SampleError> errors) {
        if (errors.isEmpty()) return;
        profile.comment("sampling error of each estimate, as its 95% range from the Poisson count of its samples:");
        int listed = 0;
        for (HeapType type : histogram) {
            SampleError error = errors.get(type.name);
            if (error == null) continue;
            profile.comment(type.name + ": " + type.objects + " objects, " + type.bytes + " bytes, "
                    + error.text(type.objects, type.bytes));
            if (++listed == MOST_ERRORS) break;
        }
    }

    /** The samples of a site have the type as their leaf, inside the allocating method. */
    private static void addNames(FrameNames names, SiteNode root) {
        for (SiteNode outermost : root.children) {
            for (TreeWalk<SiteNode> walk = new TreeWalk<>(outermost, node -> node.children); walk.next(); ) {
                if (!walk.leaving()) names.add(walk.node().name);
            }
        }
    }

    private static void addSamples(PprofBuilder profile, FrameNames names, String type, long typeLocation,
            SiteNode outermost) {
        CallerStack stack = new CallerStack();
        for (TreeWalk<SiteNode> walk = new TreeWalk<>(outermost, node -> node.children); walk.next(); ) {
            if (walk.leaving()) {
                stack.pop();
                continue;
            }
            SiteNode node = walk.node();
            stack.push(profile.location(node.name, names.of(node.name), 0, 0));
            if (node.ownObjects > 0 || node.ownBytes > 0) {
                profile.sample(stack.leafFirst(typeLocation), new long[] {node.ownObjects, node.ownBytes}, "type",
                        type);
            }
        }
    }

    private static void addUntraced(PprofBuilder profile, List<HeapType> histogram, Map<String, SiteNode> sites) {
        for (HeapType type : histogram) {
            SiteNode root = sites.get(type.name);
            if (root != null && !root.children.isEmpty()) continue;
            long[] stack = {profile.location(type.name, 0, 0)};
            profile.sample(stack, new long[] {type.objects, type.bytes}, "type", type.name);
        }
    }
}
