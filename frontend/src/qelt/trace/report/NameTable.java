package qelt.trace.report;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/** Method names are many times repeated across the trees; the page holds each once and refers to it by index. */
final class NameTable {
    private final Map<String, Integer> indexes = new HashMap<>();
    private final List<String> names = new ArrayList<>();

    /** The index of a report name. */
    int index(String name) {
        Integer index = indexes.get(name);
        if (index == null) {
            index = Integer.valueOf(names.size());
            indexes.put(name, index);
            names.add(name);
        }
        return index.intValue();
    }

    void write(JsonWriter json) {
        json.beginArray();
        for (String name : names) json.value(name);
        json.endArray();
    }
}
