package qelt.trace;

import java.io.File;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.channels.OverlappingFileLockException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.OpenOption;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.HashMap;
import java.util.Map;
import java.util.Set;
import qelt.trace.report.SafeFiles;

/**
 * One folder, one writer: the JVM that writes reports into a folder holds
 * the lock of FOLDER/.quarnel.lock, with its pid in the file, from its first
 * use of the folder to its end. The lock is the system's (fcntl), which
 * dies with its process: a lock file a dead JVM left is taken over, its pid
 * replaced. A JVM that finds the folder held by another goes beside it, to
 * FOLDER-PID (its own pid), says so once, and writes there for the rest of
 * its run. The lock file is no report: nothing reads it but this class.
 */
final class FolderLocks {
    private FolderLocks() {}

    static final String FILE = ".quarnel.lock";
    /** Folders tried beside a held one: FOLDER-PID, then FOLDER-PID-2 and on. */
    private static final int BESIDE_TRIES = 20;

    /** Each folder asked for (absolute) and where this JVM writes it; guarded by itself. */
    private static final Map<File, Held> HELD = new HashMap<>();
    /** Why a folder could not be claimed, the last time it was tried; guarded by HELD. */
    private static final Map<File, String> REFUSED = new HashMap<>();

    /** A folder this JVM holds, and for one that was held by another, which it was and by whom. */
    static final class Held {
        final File folder;
        /** The folder asked for, when another JVM held it; else null. */
        final File asked;
        final String holder;
        /** Open for the rest of the run: the lock is the channel's, and closing it would let the lock go. */
        private final FileChannel channel;

        private Held(File folder, File asked, String holder, FileChannel channel) {
            this.folder = folder;
            this.asked = asked;
            this.holder = holder;
            this.channel = channel;
        }

        /** "/x/out" or "/x/out-5678 (beside /x/out, which the JVM 1234 writes)". */
        String describe() {
            if (asked == null) return folder.getPath();
            return folder + " (beside " + asked + ", which the JVM " + holder + " writes)";
        }
    }

    /**
     * The folder this JVM writes what is asked to go into folder: made if it
     * is missing, and locked. Throws what stops that (a link as the folder,
     * a folder that cannot be made or written), told by the caller.
     */
    static Held claim(File folder) throws IOException {
        File asked = folder.getAbsoluteFile().toPath().normalize().toFile();
        synchronized (HELD) {
            Held held = HELD.get(asked);
            if (held != null) return held;
            try {
                held = lock(asked);
                if (held == null) held = beside(asked);
            } catch (IOException | RuntimeException failure) {
                REFUSED.put(asked, WriteLog.reason(failure));
                throw failure;
            }
            REFUSED.remove(asked);
            HELD.put(asked, held);
            return held;
        }
    }

    /**
     * As claim, with the mode in force set for the writes to come; null when
     * the folder cannot be had, told. Callers hold WriteLock.LOCK.
     */
    static Held claimed(File folder, WriteLog log) {
        try {
            SafeFiles.useMode(Settings.start().mode());
            return claim(folder);
        } catch (IOException | RuntimeException | LinkageError | VirtualMachineError failure) {
            log.failed(new StringBuilder("Quarnel: cannot write into ").append(folder.getAbsoluteFile())
                    .append(": ").append(WriteLog.reason(failure)));
            return null;
        }
    }

    /** Where this JVM writes the folder, if it has claimed it; else the folder itself. */
    static File whereWritten(File folder) {
        File asked = folder.getAbsoluteFile().toPath().normalize().toFile();
        synchronized (HELD) {
            Held held = HELD.get(asked);
            return held != null ? held.folder : asked;
        }
    }

    /** As whereWritten, with why not where the last claim of it failed: "/x/out (not written: ...)". */
    static String describeWhereWritten(File folder) {
        File asked = folder.getAbsoluteFile().toPath().normalize().toFile();
        synchronized (HELD) {
            String refused = REFUSED.get(asked);
            return refused == null ? whereWritten(asked).getPath() : asked + " (not written: " + refused + ")";
        }
    }

    /** A new folder beside asked, held by this JVM; told on standard error. */
    private static Held beside(File asked) throws IOException {
        String holder = holderOf(asked);
        String pid = Long.toString(ProcessHandle.current().pid());
        for (int i = 1; i <= BESIDE_TRIES; i++) {
            File folder = new File(asked.getPath() + "-" + pid + (i == 1 ? "" : "-" + i));
            // A new folder: one that stands there already, planted maybe, is passed over.
            if (!SafeFiles.newFolder(folder)) continue;
            Held held = lock(folder);
            if (held == null) continue;
            WriteLog.say("Quarnel: " + asked + " is written by the JVM " + holder + " (it holds " + FILE
                    + "); this JVM writes its reports beside it, into " + folder);
            return new Held(held.folder, asked, holder, held.channel);
        }
        throw new IOException(asked + " and the folders beside it are held by other JVMs");
    }

    /** The folder, made and locked; null when another process holds its lock. */
    private static Held lock(File folder) throws IOException {
        SafeFiles.folder(folder);
        Path file = new File(folder, FILE).toPath();
        SafeFiles.refuseLink(file);
        FileChannel channel = FileChannel.open(file, Set.<OpenOption>of(StandardOpenOption.CREATE, StandardOpenOption.READ,
                StandardOpenOption.WRITE, LinkOption.NOFOLLOW_LINKS),
                PosixFilePermissions.asFileAttribute(SafeFiles.mode().filePermissions()));
        boolean ours = false;
        try {
            ours = takeLock(channel);
            if (!ours) return null;
            return new Held(folder, null, null, channel);
        } finally {
            if (!ours) channel.close();
        }
    }

    /** True once the lock is this JVM's, with its pid in the file; false when another process holds it. */
    private static boolean takeLock(FileChannel channel) throws IOException {
        try {
            if (channel.tryLock() == null) return false;
        } catch (OverlappingFileLockException ours) {
            // Claimed already under another name of the same folder.
            return true;
        }
        // The pid of a JVM that held it and died is replaced.
        channel.truncate(0);
        channel.write(ByteBuffer.wrap(Bytes.of(ProcessHandle.current().pid() + "\n")), 0);
        return true;
    }

    /** The pid in the lock file of a held folder, or "?" when it cannot be read. */
    private static String holderOf(File folder) {
        try {
            byte[] text = Files.readAllBytes(new File(folder, FILE).toPath());
            String pid = Bytes.text(text).trim();
            return pid.matches("[0-9]{1,19}") ? pid : "?";
        } catch (IOException | RuntimeException unreadable) {
            return "?";
        }
    }
}
