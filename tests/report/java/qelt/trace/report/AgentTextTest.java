package qelt.trace.report;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.nio.file.Files;
import java.util.Arrays;
import org.junit.Test;

/** Names outside ASCII, from the agent's bytes to the page, the exports and the site files. */
public class AgentTextTest {
    private static final String TYPE = "app.Rp\u00dcn\u00ef\u65e5\uD835\uDD38"; // Latin, CJK, beyond U+FFFF
    private static final String MAKER = "app.F\u00e4brik.make(()V)";

    /** The JVM's own modified UTF-8, as DataOutput writes it, less its length. */
    private static byte[] jvmBytes(String text) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        new DataOutputStream(bytes).writeUTF(text);
        return Arrays.copyOfRange(bytes.toByteArray(), 2, bytes.size());
    }

    @Test
    public void theJvmsBytesReadAsTheirTextAndBackExactly() throws IOException {
        String[] texts = {"", "java.lang.String", TYPE, MAKER, "nul\u0000inside", "\u00ff\u0800\uffff"};
        for (String text : texts) {
            byte[] bytes = jvmBytes(text);
            assertEquals(text, AgentText.decode(bytes));
            assertArrayEquals(text, bytes, AgentText.encode(text));
        }
    }

    @Test
    public void bytesThatAreNoTextReadAsReplacementCharacters() {
        Object[][] cases = {
            {new byte[] {'a', (byte) 0x80, 'b'}, "a\uFFFDb"}, // a stray continuation byte
            {new byte[] {'a', (byte) 0xC3}, "a\uFFFD"}, // cut short at the end
            {new byte[] {(byte) 0xC3, '('}, "\uFFFD("}, // cut short by an ASCII byte, which stays
            {new byte[] {(byte) 0xC1, (byte) 0x81}, "\uFFFD\uFFFD"}, // overlong 'A'
            {new byte[] {(byte) 0xE0, (byte) 0x81, (byte) 0x81}, "\uFFFD\uFFFD\uFFFD"}, // overlong 'A'
            {new byte[] {(byte) 0xF4, (byte) 0x90, (byte) 0x80, (byte) 0x80}, "\uFFFD\uFFFD\uFFFD\uFFFD"}, // > U+10FFFF
            {new byte[] {(byte) 0xFF}, "\uFFFD"},
            // Standard UTF-8's four bytes, which a report written by hand may hold.
            {new byte[] {(byte) 0xF0, (byte) 0x9D, (byte) 0x94, (byte) 0xB8}, "\uD835\uDD38"},
        };
        for (Object[] c : cases) assertEquals(Arrays.toString((byte[]) c[0]), c[1], AgentText.decode((byte[]) c[0]));
    }

    @Test
    public void siteFileNamesKeepTheLettersTheFileSystemCanHold() {
        String saved = System.getProperty("sun.jnu.encoding");
        try {
            System.setProperty("sun.jnu.encoding", "UTF-8");
            assertEquals(TYPE + ".txt", SiteFiles.fileName(TYPE));
            // A name with letters replaced keeps them apart by a hash of the type's name.
            assertTrue(SiteFiles.fileName("a/b\\c\u0001[]").matches("a_b_c_\\[\\]~[0-9a-f]{24}\\.txt"));
            assertTrue(SiteFiles.fileName("lone\uD835").matches("lone_~[0-9a-f]{24}\\.txt"));
            // Under LANG=C the JVM has no bytes for them; it would write '?'.
            System.setProperty("sun.jnu.encoding", "ANSI_X3.4-1968");
            assertTrue(SiteFiles.fileName(TYPE).matches("app\\.Rp_n___~[0-9a-f]{24}\\.txt"));
        } finally {
            if (saved == null) System.clearProperty("sun.jnu.encoding");
            else System.setProperty("sun.jnu.encoding", saved);
        }
    }

    @Test
    public void aFolderWithNamesOutsideAsciiRendersThemAsWritten() throws IOException {
        File folder = Files.createTempDirectory("quarnel-names").toFile();
        write(new File(folder, "heap.txt"), jvmBytes(TYPE + " 3 2048\n"));
        File sites = new File(folder, SiteFiles.FOLDER);
        String tree = "??? 3 2048 0 0\n+\n" + MAKER + " 3 2048 3 2048\n+\n-\n-\n";
        write(new File(sites, SiteFiles.fileName(TYPE)), jvmBytes(tree));
        SavedReports reports = SavedReports.load(folder);
        assertEquals(TYPE, reports.heap.get(0).name);
        SiteNode root = reports.sites.get(TYPE);
        assertNotNull("the tree is found under the type's file name", root);
        assertEquals(MAKER, root.children.get(0).name);

        String page = PageData.of(reports, ReportRenderer.EXPORTS);
        assertTrue(page, page.contains("[\"" + TYPE + "\",3,2048,0,null]") && page.contains("\"" + MAKER + "\""));
        DecodedProfile heap = new DecodedProfile(HeapProfile.of(reports));
        assertArrayEquals(new long[] {3, 2048}, heap.withStack(TYPE, FrameNames.shortName(MAKER)).values);
    }

    private static void write(File file, byte[] bytes) throws IOException {
        file.getParentFile().mkdirs();
        try (FileOutputStream out = new FileOutputStream(file)) {
            out.write(bytes);
        }
    }
}
