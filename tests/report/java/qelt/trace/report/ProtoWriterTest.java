package qelt.trace.report;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;

import java.util.List;
import org.junit.Test;

public class ProtoWriterTest {
    private static byte[] bytes(int... values) {
        byte[] bytes = new byte[values.length];
        for (int i = 0; i < values.length; i++) bytes[i] = (byte) values[i];
        return bytes;
    }

    @Test
    public void varintsAsTheWireFormatHasThem() {
        Object[][] cases = {
            {0L, bytes(0x00)},
            {1L, bytes(0x01)},
            {127L, bytes(0x7f)},
            {128L, bytes(0x80, 0x01)},
            {300L, bytes(0xac, 0x02)},
            {Long.MAX_VALUE, bytes(0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f)},
            {-1L, bytes(0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01)},
        };
        for (Object[] c : cases) {
            assertArrayEquals(c[0].toString(), (byte[]) c[1], new ProtoWriter().varint((Long) c[0]).toByteArray());
        }
    }

    @Test
    public void fieldsCarryTheirNumberAndWireType() {
        assertArrayEquals(bytes(0x08, 0x96, 0x01), new ProtoWriter().int64(1, 150).toByteArray());
        assertArrayEquals(bytes(0x12, 0x07, 't', 'e', 's', 't', 'i', 'n', 'g'),
                new ProtoWriter().string(2, "testing").toByteArray());
        assertArrayEquals(bytes(0x32, 0x00), new ProtoWriter().string(6, "").toByteArray());
        assertArrayEquals(bytes(0x22, 0x06, 0x03, 0x8e, 0x02, 0x9e, 0xa7, 0x05),
                new ProtoWriter().packed(4, new long[] {3, 270, 86942}).toByteArray());
        assertArrayEquals(bytes(0x80, 0x01, 0x01), new ProtoWriter().bool(16, true).toByteArray());
    }

    @Test
    public void zerosAndEmptyListsAreLeftOut() {
        ProtoWriter writer = new ProtoWriter().int64(1, 0).bool(7, false).packed(2, new long[0]);
        assertEquals(0, writer.size());
    }

    @Test
    public void nestedMessagesReadBack() {
        ProtoWriter line = new ProtoWriter().int64(1, 5).int64(2, -3);
        ProtoWriter location = new ProtoWriter().int64(1, 9).message(4, line).message(4, line);
        byte[] written = new ProtoWriter().message(4, location).string(6, "n\u00e4me").toByteArray();
        List<ProtoReader.Field> fields = ProtoReader.fields(written);
        assertEquals(2, fields.size());
        List<ProtoReader.Field> inner = fields.get(0).message();
        assertEquals(9, ProtoReader.scalar(inner, 1));
        List<ProtoReader.Field> lines = ProtoReader.all(inner, 4);
        assertEquals(2, lines.size());
        assertEquals(-3, ProtoReader.scalar(lines.get(1).message(), 2));
        assertEquals("n\u00e4me", fields.get(1).text());
    }

    @Test
    public void bigMessagesGrowTheBuffer() {
        ProtoWriter writer = new ProtoWriter();
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < 5000; i++) text.append((char) ('a' + i % 26));
        writer.string(1, text.toString());
        List<ProtoReader.Field> fields = ProtoReader.fields(writer.toByteArray());
        assertEquals(text.toString(), fields.get(0).text());
    }
}
