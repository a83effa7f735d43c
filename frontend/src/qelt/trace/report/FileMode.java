package qelt.trace.report;

import java.nio.file.attribute.PosixFilePermission;
import java.util.EnumSet;
import java.util.Set;

/**
 * The permissions of the reports a process writes and of the folders it
 * makes: an octal mode for the files, such as 600 (the default: the owner
 * alone), 640 or 644, the folders getting the matching search bits (700,
 * 750, 755). The owner must keep reading and writing: the next write
 * replaces each file.
 */
public final class FileMode {
    public static final FileMode PRIVATE = new FileMode(0600);
    /** What a bad mode is told with. */
    public static final String EXPECTED = "an octal mode of the reports with the owner's read and write, "
            + "such as 600, 640 or 644";

    private final int files;

    private FileMode(int files) {
        this.files = files;
    }

    /** The mode of this text ("640", "0644"), or null when it is no such mode. */
    public static FileMode parse(String text) {
        String digits = text == null ? "" : text.trim();
        if (digits.isEmpty() || digits.length() > 4) return null;
        int mode = 0;
        for (int i = 0; i < digits.length(); i++) {
            char c = digits.charAt(i);
            if (c < '0' || c > '7') return null;
            mode = mode * 8 + (c - '0');
        }
        // Search bits mean nothing on a report, and the owner's read and write are needed.
        if (mode > 0777 || (mode & 0111) != 0 || (mode & 0600) != 0600) return null;
        return new FileMode(mode);
    }

    /** "600". */
    @Override
    public String toString() {
        return Integer.toOctalString(files);
    }

    @Override
    public boolean equals(Object other) {
        return other instanceof FileMode && ((FileMode) other).files == files;
    }

    @Override
    public int hashCode() {
        return files;
    }

    /** The file mode as a number, 0600. */
    public int fileBits() {
        return files;
    }

    /** The folders': each reading class may search too, 0700 for 0600. */
    public int folderBits() {
        return files | (files & 0444) >> 2;
    }

    public Set<PosixFilePermission> filePermissions() {
        return permissions(fileBits());
    }

    public Set<PosixFilePermission> folderPermissions() {
        return permissions(folderBits());
    }

    /** PosixFilePermission lists the bits from the owner's read (0400) down to the others' search (0001). */
    static Set<PosixFilePermission> permissions(int bits) {
        Set<PosixFilePermission> permissions = EnumSet.noneOf(PosixFilePermission.class);
        PosixFilePermission[] all = PosixFilePermission.values();
        for (int i = 0; i < all.length; i++) {
            if ((bits & (0400 >> i)) != 0) permissions.add(all[i]);
        }
        return permissions;
    }
}
