package qelt.trace.report;

import java.util.List;

/** One line of the heap histogram: a type, its live objects and their bytes. */
final class HeapType {
    final String name;
    final long objects;
    final long bytes;

    HeapType(String name, long objects, long bytes) {
        this.name = name;
        this.objects = objects;
        this.bytes = bytes;
    }

    /** The histogram's objects and bytes in all, as one line of its own. */
    static HeapType total(List<HeapType> types) {
        long objects = 0;
        long bytes = 0;
        for (HeapType type : types) {
            objects += type.objects;
            bytes += type.bytes;
        }
        return new HeapType("", objects, bytes);
    }
}
