package qelt.e2e;

import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.zip.GZIPInputStream;

/**
 * A type whose name holds letters outside ASCII, from the JVM to the page:
 * heap.txt holds the name as the JVM writes it (modified UTF-8), sites/ a
 * file named with its letters that holds its tree, and report.html and
 * heap.pb.gz show it. The reports are read one char a byte (JvmRun.read),
 * so names in them are compared as the JVM's bytes.
 */
final class NonAsciiNames {
    private NonAsciiNames() {}

    private static final String MAIN = "qelt.examples.NamesOutsideAscii";
    /** Two Latin letters, a CJK one and one beyond U+FFFF. */
    private static final String TYPE = "qelt.examples.Rp\u00dcn\u00ef\u65e5\uD835\uDD38";
    private static final long OBJECTS = 20_000;

    static void check(Setup setup, Check check) throws Exception {
        JvmRun run = JvmRun.run(setup, new File(setup.work, "names"), JvmRun.agent(setup, "2,10,0"), MAIN);
        if (!Scenarios.ranCleanly(run, 0, check)) return;
        String type = jvmBytes(TYPE);
        HeapReport heap = HeapReport.parse(Scenarios.text(run, "heap.txt", check));
        check.addAll(heap.problems);
        check.equal(OBJECTS, heap.count(type), "live objects of " + TYPE + " in heap.txt, by the JVM's bytes");
        checkSites(run, type, check);
        check.that(utf8(Files.readAllBytes(run.report("report.html").toPath())).contains("\"" + TYPE + "\""),
                "report.html does not name " + TYPE);
        check.that(utf8(gunzipped(run.report("heap.pb.gz"))).contains(TYPE), "heap.pb.gz does not name " + TYPE);
    }

    /** The one site file of the type: named with its letters where file names can hold them (UTF-8). */
    private static void checkSites(JvmRun run, String type, Check check) throws IOException {
        String[] listed = run.report("sites").list();
        List<String> files = new ArrayList<>();
        for (String name : listed == null ? new String[0] : listed) {
            if (name.startsWith("qelt.examples.Rp")) files.add(name);
        }
        if (files.size() != 1) {
            check.fail("not one site file for " + TYPE + " in sites/: " + files);
            return;
        }
        if ("UTF-8".equals(System.getProperty("sun.jnu.encoding")))
            check.equal(TYPE + ".txt", files.get(0), "the site file's name");
        SiteReport sites = SiteReport.parse(JvmRun.read(new File(run.report("sites"), files.get(0))));
        check.addAll(sites.problems);
        if (sites.root == null) return;
        check.equal(OBJECTS, sites.root.total, "objects in the sites of " + TYPE);
        // All but the one made by reflection come from its own get(), called by makeAll.
        check.equal(OBJECTS - 1, sites.ownCount(type + ".get(", MAIN + ".main(", MAIN + ".makeAll("),
                "objects made by " + TYPE + ".get, called by makeAll, called by main");
    }

    /** The name as the JVM writes it, one char a byte, as JvmRun.read gives the reports. */
    private static String jvmBytes(String text) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        new DataOutputStream(bytes).writeUTF(text);
        byte[] modifiedUtf8 = Arrays.copyOfRange(bytes.toByteArray(), 2, bytes.size());
        return new String(modifiedUtf8, StandardCharsets.ISO_8859_1);
    }

    private static String utf8(byte[] bytes) {
        return new String(bytes, StandardCharsets.UTF_8);
    }

    private static byte[] gunzipped(File file) throws IOException {
        try (InputStream in = new GZIPInputStream(Files.newInputStream(file.toPath()))) {
            return in.readAllBytes();
        }
    }
}
