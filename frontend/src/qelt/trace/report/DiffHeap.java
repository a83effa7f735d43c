package qelt.trace.report;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The live heap of two runs side by side: by type, from the histograms,
 * and by allocation site, a site being a type and the method its objects
 * were allocated in (the own counts of that method's nodes in the type's
 * site tree, over all its callers). A row is [type, site method (sites
 * only), before objects, before bytes, after objects, after bytes, before
 * error, after error]; a type or site of one run alone has zeros in the
 * other. An error is SampleError's, for a run that sampled its heap and
 * wrote its errors; else null. Rows are carried most
 * changed bytes first.
 */
final class DiffHeap {
    private DiffHeap() {}

    static final int MAX_TYPES = HeapData.MAX_TYPES;
    static final int MAX_SITES = 2000;

    /** A type, or a type's site, in both runs: objects and bytes before, then after. */
    static final class Row {
        final String type;
        final String site;
        final long[] counts = new long[4];
        /** Before and after; null where a run has no error for the row. */
        final SampleError[] errors = new SampleError[2];
        /** Whether each run had a part of the row without an error: then the row has none for it. */
        private final boolean[] unknown = new boolean[2];

        Row(String type, String site) {
            this.type = type;
            this.site = site;
        }

        void addError(int side, SampleError error) {
            if (error == null) unknown[side] = true;
            errors[side] = unknown[side] ? null : errors[side] == null ? error : errors[side].plus(error);
        }

        long bytesChange() {
            return counts[3] - counts[1];
        }
    }

    static List<Row> types(List<HeapType> before, List<HeapType> after) {
        return types(before, Map.of(), after, Map.of());
    }

    static List<Row> types(List<HeapType> before, Map<String, SampleError> beforeErrors, List<HeapType> after,
            Map<String, SampleError> afterErrors) {
        Map<String, Row> rows = new LinkedHashMap<>();
        for (int side = 1; side >= 0; side--) {
            Map<String, SampleError> errors = side == 0 ? beforeErrors : afterErrors;
            for (HeapType type : side == 0 ? before : after) {
                Row row = rows.computeIfAbsent(DiffNames.key(type.name), key -> new Row(type.name, null));
                row.counts[2 * side] += type.objects;
                row.counts[2 * side + 1] += type.bytes;
                row.addError(side, errors.get(type.name));
            }
        }
        return mostChangedFirst(rows);
    }

    static List<Row> sites(Map<String, SiteNode> before, Map<String, SiteNode> after) {
        Map<List<String>, Row> rows = new LinkedHashMap<>();
        for (int side = 1; side >= 0; side--) {
            for (Map.Entry<String, SiteNode> tree : (side == 0 ? before : after).entrySet()) {
                String type = tree.getKey();
                for (TreeWalk<SiteNode> walk = new TreeWalk<>(tree.getValue(), node -> node.children); walk.next(); ) {
                    SiteNode node = walk.node();
                    if (walk.leaving() || node == tree.getValue() || (node.ownObjects == 0 && node.ownBytes == 0)) {
                        continue;
                    }
                    List<String> key = List.of(DiffNames.key(type), DiffNames.key(node.name));
                    Row row = rows.computeIfAbsent(key, k -> new Row(type, node.name));
                    row.counts[2 * side] += node.ownObjects;
                    row.counts[2 * side + 1] += node.ownBytes;
                    row.addError(side, node.ownError);
                }
            }
        }
        return mostChangedFirst(rows);
    }

    private static <K> List<Row> mostChangedFirst(Map<K, Row> rows) {
        List<Row> sorted = new ArrayList<>(rows.values());
        sorted.sort((a, b) -> Long.compare(Math.abs(b.bytesChange()), Math.abs(a.bytesChange())));
        return sorted;
    }

    static void write(JsonWriter json, List<Row> rows, int max, NameTable names) {
        json.beginObject().member("count", rows.size()).name("rows").beginArray();
        for (Row row : rows.subList(0, Math.min(rows.size(), max))) {
            json.beginArray().value(row.type);
            if (row.site != null) json.value(names.index(row.site));
            for (long count : row.counts) json.value(count);
            for (int side = 0; side < 2; side++) {
                SampleError.write(json, row.errors[side], row.counts[2 * side], row.counts[2 * side + 1]);
            }
            json.endArray();
        }
        json.endArray().endObject();
    }
}
