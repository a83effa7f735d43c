package qelt.trace.report;

import java.io.BufferedWriter;
import java.io.File;
import java.io.IOException;
import java.io.OutputStream;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.nio.channels.Channels;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.OpenOption;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.PosixFileAttributeView;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.List;
import java.util.Set;
import java.util.concurrent.atomic.AtomicLong;

/**
 * Every report file is written here: to a new file beside it, created (never
 * opened) and never through a link, and renamed over the old one only once
 * whole. A full disk or a failure halfway leaves the file as it was, or
 * none, and the new file is removed. A link where a report or its folder
 * goes is refused, never followed: neither it nor what it points at is
 * written or removed. What is made gets the mode in force (FileMode), 0600
 * for files and 0700 for folders unless another is asked for. The front
 * end inside the JVM and the report commands alike write through this
 * class; it starts no thread, and what it throws is an IOException, or an
 * error such as OutOfMemoryError that the caller handles.
 */
public final class SafeFiles {
    private SafeFiles() {}

    /** The beginning of the name of a file being written; the renderer reads none of these. */
    public static final String TEMPORARY_PREFIX = ".quarnel-";
    private static final String TEMPORARY_SUFFIX = ".tmp";
    /** Names tried for a new file before giving up: each is taken only if no file has it. */
    private static final int NAME_TRIES = 100;
    /** The most bytes handed to the channel at once. */
    private static final int PIECE = 64 * 1024;
    private static final AtomicLong NAMES = new AtomicLong(System.nanoTime());

    private static volatile FileMode mode = FileMode.PRIVATE;

    /** A link found where a report or a folder of reports goes. */
    public static final class LinkRefused extends IOException {
        private static final long serialVersionUID = 1L;

        LinkRefused(Path link) {
            super(link + " is a symbolic link: reports are not written through links");
        }
    }

    /** What goes into a file, written to a stream that this class closes. */
    public interface Content {
        void writeTo(OutputStream out) throws IOException;
    }

    /** Text written as UTF-8, through a buffer. */
    public interface Text {
        void writeTo(Writer out) throws IOException;
    }

    /** The mode of the files and folders made from now on. */
    public static void useMode(FileMode given) {
        mode = given;
    }

    public static FileMode mode() {
        return mode;
    }

    public static void write(File file, byte[] bytes) throws IOException {
        write(file, new Whole(bytes));
    }

    /**
     * Bytes as a Content, a class of its own: a lambda's first use at
     * shut-down, with the heap perhaps full, would spin a class.
     */
    private static final class Whole implements Content {
        private final byte[] bytes;

        Whole(byte[] bytes) {
            this.bytes = bytes;
        }

        /**
         * In pieces: a channel copies each write into a direct buffer of its
         * size, which the thread then keeps for the next.
         */
        @Override
        public void writeTo(OutputStream out) throws IOException {
            for (int from = 0; from < bytes.length; from += PIECE) {
                out.write(bytes, from, Math.min(PIECE, bytes.length - from));
            }
        }
    }

    public static void writeText(File file, Text text) throws IOException {
        write(file, out -> {
            Writer writer = new BufferedWriter(new OutputStreamWriter(out, StandardCharsets.UTF_8), 1 << 16);
            text.writeTo(writer);
            writer.flush();
        });
    }

    /** The file's content, written whole to a new file beside it, which then takes its name. */
    public static void write(File file, Content content) throws IOException {
        Path target = file.toPath().toAbsolutePath();
        refuseLink(target);
        // Nor into a folder that is a link (sites/ as one).
        if (!isFolder(target.getParent())) throw new NoSuchFileException(target.getParent().toString());
        FileMode current = mode;
        Path temporary = null;
        try {
            FileChannel channel = null;
            for (int i = 0; channel == null; i++) {
                Path name = target.resolveSibling(TEMPORARY_PREFIX + Long.toHexString(NAMES.incrementAndGet())
                        + TEMPORARY_SUFFIX);
                channel = createNew(name, current, i >= NAME_TRIES);
                if (channel != null) temporary = name;
            }
            try (FileChannel open = channel) {
                // The umask may have taken bits the mode asks for.
                setPermissions(temporary, current.filePermissions());
                content.writeTo(Channels.newOutputStream(open));
            }
            // A rename puts the new file in the place of whatever has the name, a link too, never through it.
            Files.move(temporary, target, StandardCopyOption.ATOMIC_MOVE);
        } catch (Throwable failure) {
            if (temporary != null) removeQuietly(temporary);
            throw failure;
        }
    }

    /**
     * A new empty file, open for writing, with the mode's permissions: made
     * with O_CREAT and O_EXCL, which follow no link. Null when the name is
     * taken, unless it is the last try.
     */
    private static FileChannel createNew(Path path, FileMode current, boolean lastTry) throws IOException {
        try {
            return FileChannel.open(path, Set.<OpenOption>of(StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE,
                    LinkOption.NOFOLLOW_LINKS), PosixFilePermissions.asFileAttribute(current.filePermissions()));
        } catch (FileAlreadyExistsException taken) {
            if (lastTry) throw taken;
            return null;
        }
    }

    /**
     * Makes the folder where it is missing, and the folders above it that
     * are, each with the mode's permissions; refuses a link as the folder.
     * Returns it.
     */
    public static File folder(File folder) throws IOException {
        return folder(folder, null);
    }

    /** As above; the folders made are added to made, the outermost first, when it is not null. */
    public static File folder(File folder, List<Path> made) throws IOException {
        Path path = folder.toPath().toAbsolutePath().normalize();
        if (isFolder(path)) return folder;
        Path parent = path.getParent();
        if (parent != null && !Files.exists(parent)) folder(parent.toFile(), made);
        try {
            Files.createDirectory(path, PosixFilePermissions.asFileAttribute(mode.folderPermissions()));
        } catch (FileAlreadyExistsException madeMeanwhile) {
            if (isFolder(path)) return folder;
            throw madeMeanwhile;
        }
        setPermissions(path, mode.folderPermissions());
        if (made != null) made.add(path);
        return folder;
    }

    /**
     * Makes this one folder, with the mode's permissions, where nothing has
     * its name: false when something has, a folder or a link, which is
     * then left as it is.
     */
    public static boolean newFolder(File folder) throws IOException {
        Path path = folder.toPath();
        try {
            Files.createDirectory(path, PosixFilePermissions.asFileAttribute(mode.folderPermissions()));
        } catch (FileAlreadyExistsException taken) {
            return false;
        }
        setPermissions(path, mode.folderPermissions());
        return true;
    }

    /** True for a folder; false when nothing is there; a link or another file is refused. */
    private static boolean isFolder(Path path) throws IOException {
        BasicFileAttributes attributes = attributes(path);
        if (attributes == null) return false;
        if (attributes.isSymbolicLink()) throw new LinkRefused(path);
        if (!attributes.isDirectory()) throw new IOException(path + " is not a folder");
        return true;
    }

    /**
     * Removes the file if it is one; returns whether none is left. A link
     * is left as it is (false): neither it nor its target is touched.
     */
    public static boolean remove(File file) throws IOException {
        Path path = file.toPath();
        BasicFileAttributes attributes = attributes(path);
        if (attributes == null) return true;
        if (!attributes.isRegularFile()) return false;
        try {
            Files.delete(path);
        } catch (NoSuchFileException goneMeanwhile) {
            // As asked.
        }
        return true;
    }

    /** A link where a report goes is refused. */
    public static void refuseLink(Path path) throws IOException {
        BasicFileAttributes attributes = attributes(path);
        if (attributes != null && attributes.isSymbolicLink()) throw new LinkRefused(path);
    }

    /** The file's own attributes, a link's and not its target's; null when nothing has the name. */
    private static BasicFileAttributes attributes(Path path) throws IOException {
        try {
            return Files.readAttributes(path, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
        } catch (NoSuchFileException none) {
            return null;
        }
    }

    private static void setPermissions(Path path, Set<PosixFilePermission> bits) throws IOException {
        PosixFileAttributeView view =
                Files.getFileAttributeView(path, PosixFileAttributeView.class, LinkOption.NOFOLLOW_LINKS);
        if (view != null) view.setPermissions(bits);
    }

    private static void removeQuietly(Path temporary) {
        try {
            Files.deleteIfExists(temporary);
        } catch (IOException | RuntimeException | VirtualMachineError cannot) {
            // The write's own failure is what is told.
        }
    }

}
