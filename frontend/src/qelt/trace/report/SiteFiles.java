package qelt.trace.report;

import java.nio.charset.Charset;
import java.nio.charset.CharsetEncoder;

/** Where the allocation-site tree of a type is saved: sites/ and a file name made from the type's. */
public final class SiteFiles {
    private SiteFiles() {}

    public static final String FOLDER = "sites";

    /**
     * The type's name, its characters as they are, plus ".txt". What a path
     * cannot hold is replaced by '_': separators, control characters, and
     * characters that the JVM's encoding of file names (from the locale: no
     * letter outside ASCII under LANG=C) has no bytes for, which it would
     * write as '?'.
     */
    public static String fileName(String type) {
        CharsetEncoder encoder = fileNameCharset().newEncoder();
        StringBuilder name = new StringBuilder(type.length() + 4);
        for (int i = 0; i < type.length(); ) {
            int c = type.codePointAt(i);
            String character = type.substring(i, i + Character.charCount(c));
            boolean kept = c != '/' && c != '\\' && c >= ' ' && (c < 0x80 || encoder.canEncode(character));
            name.append(kept ? character : "_");
            i += character.length();
        }
        return name.append(".txt").toString();
    }

    private static Charset fileNameCharset() {
        String name = System.getProperty("sun.jnu.encoding");
        try {
            return name == null ? Charset.defaultCharset() : Charset.forName(name);
        } catch (IllegalArgumentException unknown) {
            return Charset.defaultCharset();
        }
    }
}
