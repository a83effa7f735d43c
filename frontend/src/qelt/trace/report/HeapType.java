package qelt.trace.report;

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
}
