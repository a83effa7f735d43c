package qelt.trace.cli;

import java.io.File;
import java.io.IOException;
import java.nio.file.Path;
import java.text.SimpleDateFormat;
import java.util.ArrayList;
import java.util.Date;
import java.util.List;
import qelt.trace.report.SafeFiles;

/**
 * The folder a profile is written into. It is sent absolute, as the target
 * works in a folder of its own, and checked here first, so that a folder the
 * reports cannot go into is told before anything is started. What the
 * client makes has the mode in force (SafeFiles: 0700 unless --mode asks
 * for another) and belongs to the target's user; a link as the folder is
 * refused.
 */
final class OutFolder {
    private OutFolder() {}

    /** Names tried for the default folder, the base name and then -2, -3 and on. */
    private static final int DEFAULT_TRIES = 100;

    /** ./quarnel-PID-yyyyMMdd-HHmmss, absolute: the name the default folder is given if it is free. */
    static File defaultFor(long pid, Date now) {
        String time = new SimpleDateFormat("yyyyMMdd-HHmmss").format(now);
        return absolute(new File("quarnel-" + pid + "-" + time));
    }

    /**
     * Makes the default folder, named as base, or base-2, base-3 and on where
     * anything has that name: a folder found there, which someone may have
     * made for the target to write into, is never taken. Its absolute path,
     * for an agent command.
     */
    static String createDefault(File base, TargetUser user) {
        File absolute = absolute(base);
        for (int i = 1; i <= DEFAULT_TRIES; i++) {
            File folder = i == 1 ? absolute : new File(absolute.getPath() + "-" + i);
            try {
                if (!SafeFiles.newFolder(folder)) continue;
            } catch (IOException | RuntimeException failure) {
                throw new Failure("cannot make " + folder + ": " + reason(folder, failure));
            }
            user.own(folder.toPath());
            return forCommand(folder, user);
        }
        throw new Failure("cannot make " + absolute + ": it and the " + (DEFAULT_TRIES - 1)
                + " names after it are taken");
    }

    /** As prepare, for a folder sent in an agent command, where values are separated by commas. */
    static String forCommand(File folder, TargetUser user) {
        File absolute = absolute(folder);
        if (absolute.getPath().indexOf(',') >= 0) {
            throw new Failure("cannot send " + absolute + " to the agent: its path holds a comma");
        }
        return prepare(absolute, user);
    }

    /**
     * Makes the folder and those above it that are missing, given to the
     * target's user; its absolute path, or a Failure when the target's user
     * cannot write into it.
     */
    static String prepare(File folder, TargetUser user) {
        File absolute = absolute(folder);
        List<Path> made = new ArrayList<>();
        try {
            SafeFiles.folder(absolute, made);
        } catch (IOException | RuntimeException failure) {
            throw new Failure("cannot write into " + absolute + ": " + reason(absolute, failure));
        } finally {
            for (Path path : made) user.own(path);
        }
        String why = user.whyNotWritable(absolute.toPath());
        if (why != null) throw new Failure("cannot write into " + absolute + ": " + why);
        return absolute.getPath();
    }

    /** The system's reason, "/a: Permission denied"; without the folder's name where it is the file named. */
    private static String reason(File folder, Throwable failure) {
        String reason = Messages.ofFile(failure);
        String named = folder.getPath() + ": ";
        return reason.startsWith(named) ? reason.substring(named.length()) : reason;
    }

    private static File absolute(File folder) {
        return folder.toPath().toAbsolutePath().normalize().toFile();
    }
}
