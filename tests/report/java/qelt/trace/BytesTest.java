package qelt.trace;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;

import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.List;
import org.junit.Test;

public class BytesTest {
    /** heap.txt as the agent writes it: the JVM's names byte for byte, here with letters beyond ASCII. */
    private static final byte[][] NAMES = {
        "java.lang.String".getBytes(StandardCharsets.US_ASCII),
        {'R', 'p', (byte) 0xC3, (byte) 0x9C, 'n', (byte) 0xC3, (byte) 0xAF}, // RpÜnï
        // a.𝔸: U+1D538 as its two surrogates
        {'a', '.', (byte) 0xED, (byte) 0xA0, (byte) 0xB5, (byte) 0xED, (byte) 0xB4, (byte) 0xB8},
        "odd name with blanks[]".getBytes(StandardCharsets.US_ASCII),
    };

    @Test
    public void theTypeNamesOfTheHistogramGoBackToTheAgentAsItWroteThem() {
        ByteArrayOutputStream heap = new ByteArrayOutputStream();
        for (byte[] name : NAMES) {
            heap.write(name, 0, name.length);
            heap.writeBytes(" 12 4096\n".getBytes(StandardCharsets.US_ASCII));
        }
        List<String> types = ReportWriter.typeNames(heap.toByteArray());
        assertEquals(Arrays.asList("java.lang.String", "Rp\u00dcn\u00ef", "a.\uD835\uDD38", "odd name with blanks[]"),
                types);
        for (int i = 0; i < NAMES.length; i++) assertArrayEquals(types.get(i), NAMES[i], Bytes.of(types.get(i)));
    }
}
