package qelt.trace.report;

import java.util.ArrayList;
import java.util.Collections;
import java.util.Comparator;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * The heap histogram and the allocation-site trees. A histogram row is
 * [type, objects, bytes, index of its site tree or -1, error]; a site node
 * is [name, objects, bytes, own objects, own bytes, callees, error, own
 * error], callees with the most bytes first. An error is SampleError's, or
 * null where the folder holds none (every allocation tracked, or an older
 * folder). The trees share one node budget, the largest first.
 */
final class HeapData {
    private HeapData() {}

    static final int MAX_TYPES = 1000;
    static final int NODES_PER_TREE = 3000;
    /** What all site trees share, so that a run with sites for many types still gives a page it can draw. */
    static final int SITE_NODES = 30000;

    static void writeHistogram(JsonWriter json, List<HeapType> types, Map<String, SampleError> errors,
            Map<String, SiteNode> sites) {
        Map<String, Integer> siteIndex = new HashMap<>();
        for (String type : sites.keySet()) siteIndex.put(type, siteIndex.size());
        json.beginObject().member("count", types.size()).name("rows").beginArray();
        for (HeapType type : types.subList(0, Math.min(types.size(), MAX_TYPES))) {
            json.beginArray().value(type.name).value(type.objects).value(type.bytes);
            json.value(siteIndex.getOrDefault(type.name, -1));
            SampleError.write(json, errors.get(type.name), type.objects, type.bytes);
            json.endArray();
        }
        json.endArray().endObject();
    }

    static void writeSites(JsonWriter json, Map<String, SiteNode> sites, NameTable names) {
        long[] weights = new long[sites.size()];
        int i = 0;
        for (SiteNode root : sites.values()) weights[i++] = root.bytes;
        int[] shares = NodeBudget.shares(weights, NODES_PER_TREE, SITE_NODES);
        json.beginArray();
        i = 0;
        for (Map.Entry<String, SiteNode> entry : sites.entrySet()) {
            SiteNode root = entry.getValue();
            NodeBudget<SiteNode> budget = new NodeBudget<>(NodeBudget.SITES);
            Set<SiteNode> kept = budget.keep(root, shares[i++]);
            json.beginObject().member("type", entry.getKey());
            json.member("leftOut", budget.leftOut(root, kept)).name("tree");
            writeTree(json, root, kept, names);
            json.endObject();
        }
        json.endArray();
    }

    private static void writeTree(JsonWriter json, SiteNode root, Set<SiteNode> kept, NameTable names) {
        for (TreeWalk<SiteNode> walk = new TreeWalk<>(root, node -> NodeBudget.keptOf(byBytes(node.children), kept));
                walk.next(); ) {
            if (walk.leaving()) {
                SiteNode left = walk.node();
                json.endArray();
                SampleError.write(json, left.error, left.objects, left.bytes);
                SampleError.write(json, left.ownError, left.ownObjects, left.ownBytes);
                json.endArray();
                continue;
            }
            SiteNode node = walk.node();
            json.beginArray().value(names.index(node.name)).value(node.objects).value(node.bytes);
            json.value(node.ownObjects).value(node.ownBytes).beginArray();
        }
    }

    private static List<SiteNode> byBytes(List<SiteNode> nodes) {
        List<SiteNode> sorted = new ArrayList<>(nodes);
        Collections.sort(sorted, new Comparator<SiteNode>() {
            @Override
            public int compare(SiteNode a, SiteNode b) {
                return Long.compare(b.bytes, a.bytes);
            }
        });
        return sorted;
    }
}
