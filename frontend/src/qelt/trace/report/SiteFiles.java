package qelt.trace.report;

/** Where the allocation-site tree of a type is saved: sites/ and a file name made from the type's. */
public final class SiteFiles {
    private SiteFiles() {}

    public static final String FOLDER = "sites";

    /** The type's name with what a path cannot hold replaced, plus ".txt". */
    public static String fileName(String type) {
        StringBuilder name = new StringBuilder(type.length() + 4);
        for (int i = 0; i < type.length(); i++) {
            char c = type.charAt(i);
            name.append(c == '/' || c == '\\' || c < ' ' ? '_' : c);
        }
        return name.append(".txt").toString();
    }
}
