package qelt.trace.report;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/** The tests' own reading of the protobuf wire format: a message as its list of fields. */
final class ProtoReader {
    static final class Field {
        final int number;
        final int wireType;
        final long value;
        final byte[] bytes;

        Field(int number, int wireType, long value, byte[] bytes) {
            this.number = number;
            this.wireType = wireType;
            this.value = value;
            this.bytes = bytes;
        }

        String text() {
            return new String(bytes, StandardCharsets.UTF_8);
        }

        List<Field> message() {
            return fields(bytes);
        }

        /** A packed repeated varint field. */
        long[] packed() {
            List<Long> values = new ArrayList<>();
            int[] at = {0};
            while (at[0] < bytes.length) values.add(varint(bytes, at));
            long[] result = new long[values.size()];
            for (int i = 0; i < result.length; i++) result[i] = values.get(i);
            return result;
        }
    }

    static List<Field> fields(byte[] message) {
        List<Field> fields = new ArrayList<>();
        int[] at = {0};
        while (at[0] < message.length) {
            long key = varint(message, at);
            int number = (int) (key >>> 3);
            int wireType = (int) (key & 7);
            if (wireType == 0) {
                fields.add(new Field(number, 0, varint(message, at), null));
            } else if (wireType == 2) {
                int length = (int) varint(message, at);
                fields.add(new Field(number, 2, 0, Arrays.copyOfRange(message, at[0], at[0] + length)));
                at[0] += length;
            } else {
                throw new IllegalArgumentException("wire type " + wireType + " is not written by the profiles");
            }
        }
        return fields;
    }

    static List<Field> all(List<Field> fields, int number) {
        List<Field> matching = new ArrayList<>();
        for (Field field : fields) {
            if (field.number == number) matching.add(field);
        }
        return matching;
    }

    /** The value of a scalar field, 0 when absent as proto3 reads it. */
    static long scalar(List<Field> fields, int number) {
        List<Field> matching = all(fields, number);
        return matching.isEmpty() ? 0 : matching.get(matching.size() - 1).value;
    }

    static long varint(byte[] bytes, int[] at) {
        long value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            byte b = bytes[at[0]++];
            value |= (long) (b & 0x7f) << shift;
            if ((b & 0x80) == 0) return value;
        }
        throw new IllegalArgumentException("varint longer than ten bytes");
    }
}
