package qelt.trace.report;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Collections;
import java.util.Deque;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.function.BiConsumer;
import java.util.function.Function;

/**
 * The allocation sites of one report folder, from its site trees and its
 * ages trees: every node with objects of its own is a site, named by its
 * type and the methods from below the root down to it. Two nodes of one
 * stack (two methods of one name) make one site. Trees are walked with a
 * stack of their own, never by recursion.
 */
final class LeakSites {
    private LeakSites() {}

    /** The sites by key, type by type in the order of the trees. */
    static Map<String, LeakSite> of(Map<String, SiteNode> sites, Map<String, SiteAgesParser.Parsed> ages) {
        Map<String, LeakSite> all = new LinkedHashMap<>();
        for (Map.Entry<String, SiteNode> tree : sites.entrySet()) {
            String type = tree.getKey();
            SiteAgesParser.Parsed aged = ages.get(type);
            // Both trees are printed from one walk, node for node: read side by side, no key is made
            // but a site's. A pair that differs (a file cut short, or edited) is matched by stack.
            if (aged == null || !addAligned(all, type, tree.getValue(), aged)) {
                addByStack(all, type, tree.getValue(), aged);
            }
        }
        return all;
    }

    /** Adds the tree's sites with the ages of the same node of aged; false, adding nothing, where they differ. */
    private static boolean addAligned(Map<String, LeakSite> all, String type, SiteNode root,
            SiteAgesParser.Parsed aged) {
        List<LeakSite> found = new ArrayList<>();
        List<String> path = new ArrayList<>();
        Deque<Object[]> open = new ArrayDeque<>();
        open.push(new Object[] {root, aged.root, 0});
        while (!open.isEmpty()) {
            Object[] next = open.pop();
            SiteNode node = (SiteNode) next[0];
            SiteAgeNode agedNode = (SiteAgeNode) next[1];
            int depth = (Integer) next[2];
            if (node.children.size() != agedNode.children.size()) return false;
            if (depth > 0) {
                if (!node.name.equals(agedNode.name) || agedNode.aged.length != aged.ages.length) return false;
                while (path.size() >= depth) path.remove(path.size() - 1);
                path.add(node.name);
                if (node.ownObjects > 0 || node.ownBytes > 0) {
                    long[] objects = new long[aged.ages.length];
                    long[] bytes = new long[aged.ages.length];
                    for (int age = 0; age < objects.length; age++) {
                        objects[age] = agedNode.ownObjects(age);
                        bytes[age] = agedNode.ownBytes(age);
                    }
                    found.add(new LeakSite(type, Collections.unmodifiableList(new ArrayList<>(path)), node.ownObjects,
                            node.ownBytes, aged.ages, objects, bytes).withError(node.ownError));
                }
            }
            for (int i = node.children.size() - 1; i >= 0; i--) {
                open.push(new Object[] {node.children.get(i), agedNode.children.get(i), depth + 1});
            }
        }
        for (LeakSite site : found) add(all, site.key(), site);
        return true;
    }

    private static void addByStack(Map<String, LeakSite> all, String type, SiteNode root,
            SiteAgesParser.Parsed aged) {
        Map<String, long[][]> agedByKey = aged == null ? Collections.<String, long[][]>emptyMap()
                : agedByStack(type, aged.root);
        walk(root, node -> node.children, node -> node.name, (node, stack) -> {
            if (node.ownObjects <= 0 && node.ownBytes <= 0) return;
            String key = LeakSite.key(type, stack);
            long[][] own = agedByKey.get(key);
            if (aged != null && own == null) own = new long[2][aged.ages.length];
            add(all, key, new LeakSite(type, stack, node.ownObjects, node.ownBytes, aged == null ? null : aged.ages,
                    own == null ? null : own[0], own == null ? null : own[1]).withError(node.ownError));
        });
    }

    private static void add(Map<String, LeakSite> all, String key, LeakSite site) {
        LeakSite before = all.get(key);
        if (before == null) {
            all.put(key, site);
            return;
        }
        SampleError error = before.error == null || site.error == null ? null : before.error.plus(site.error);
        all.put(key, new LeakSite(site.type, site.stack, before.objects + site.objects, before.bytes + site.bytes,
                site.ages, sum(before.agedObjects, site.agedObjects), sum(before.agedBytes, site.agedBytes))
                .withError(error));
    }

    private static long[] sum(long[] a, long[] b) {
        if (a == null || b == null) return null;
        long[] sum = new long[a.length];
        for (int i = 0; i < a.length; i++) sum[i] = a[i] + b[i];
        return sum;
    }

    /** Per stack key of the ages tree: its own objects, then bytes, at each age (summed where names repeat). */
    private static Map<String, long[][]> agedByStack(String type, SiteAgeNode root) {
        Map<String, long[][]> aged = new HashMap<>();
        walk(root, node -> node.children, node -> node.name, (node, stack) -> {
            long[][] own = aged.computeIfAbsent(LeakSite.key(type, stack), k -> new long[2][node.aged.length]);
            for (int age = 0; age < node.aged.length; age++) {
                own[0][age] += node.ownObjects(age);
                own[1][age] += node.ownBytes(age);
            }
        });
        return aged;
    }

    /** Visits every node below the root with the names from below the root down to it, outermost first. */
    static <N> void walk(N root, Function<N, List<N>> children, Function<N, String> name,
            BiConsumer<N, List<String>> visit) {
        Deque<Object[]> open = new ArrayDeque<>();
        for (N child : children.apply(root)) open.push(new Object[] {child, Collections.<String>emptyList()});
        while (!open.isEmpty()) {
            Object[] next = open.pop();
            @SuppressWarnings("unchecked")
            N node = (N) next[0];
            @SuppressWarnings("unchecked")
            List<String> above = (List<String>) next[1];
            List<String> stack = new ArrayList<>(above.size() + 1);
            stack.addAll(above);
            stack.add(name.apply(node));
            visit.accept(node, Collections.unmodifiableList(stack));
            List<N> below = children.apply(node);
            for (int i = below.size() - 1; i >= 0; i--) open.push(new Object[] {below.get(i), stack});
        }
    }
}
