package qelt.trace.report;

import java.nio.charset.StandardCharsets;
import java.util.Arrays;

/**
 * The protocol-buffer wire format, as much of it as a pprof profile needs:
 * varints, length-delimited fields (strings, nested messages, packed
 * repeated integers). Scalars equal to 0 are left out, as proto3 does; a
 * string is always written, because in a repeated field an empty entry
 * still counts.
 */
final class ProtoWriter {
    static final int VARINT = 0;
    static final int LENGTH_DELIMITED = 2;

    private byte[] bytes = new byte[64];
    private int size;

    int size() {
        return size;
    }

    byte[] toByteArray() {
        return Arrays.copyOf(bytes, size);
    }

    /** Base-128, low group first; a negative number takes all ten bytes, as int64 does on the wire. */
    ProtoWriter varint(long value) {
        long rest = value;
        while ((rest & ~0x7FL) != 0) {
            put((byte) ((rest & 0x7F) | 0x80));
            rest >>>= 7;
        }
        put((byte) rest);
        return this;
    }

    ProtoWriter tag(int field, int wireType) {
        return varint(((long) field << 3) | wireType);
    }

    ProtoWriter int64(int field, long value) {
        if (value != 0) tag(field, VARINT).varint(value);
        return this;
    }

    ProtoWriter bool(int field, boolean value) {
        if (value) tag(field, VARINT).varint(1);
        return this;
    }

    ProtoWriter string(int field, String text) {
        byte[] utf8 = text.getBytes(StandardCharsets.UTF_8);
        tag(field, LENGTH_DELIMITED).varint(utf8.length);
        return put(utf8, 0, utf8.length);
    }

    ProtoWriter message(int field, ProtoWriter message) {
        tag(field, LENGTH_DELIMITED).varint(message.size);
        return put(message.bytes, 0, message.size);
    }

    /** A repeated integer field in packed form; nothing when there are no values. */
    ProtoWriter packed(int field, long[] values) {
        if (values.length == 0) return this;
        ProtoWriter packed = new ProtoWriter();
        for (long value : values) packed.varint(value);
        return message(field, packed);
    }

    /** Appends what another writer holds, as fields of this message. */
    ProtoWriter append(ProtoWriter fields) {
        return put(fields.bytes, 0, fields.size);
    }

    private void put(byte b) {
        grow(1);
        bytes[size++] = b;
    }

    private ProtoWriter put(byte[] from, int offset, int length) {
        grow(length);
        System.arraycopy(from, offset, bytes, size, length);
        size += length;
        return this;
    }

    private void grow(int more) {
        if (size + more > bytes.length) bytes = Arrays.copyOf(bytes, Math.max(bytes.length * 2, size + more));
    }
}
