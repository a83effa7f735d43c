package qelt.trace.cli;

import java.io.File;
import java.nio.file.Files;
import java.text.SimpleDateFormat;
import java.util.Date;

/**
 * The folder a profile is written into. It is sent absolute, as the target
 * works in a folder of its own, and checked here first, so that a folder the
 * reports cannot go into is told before anything is started.
 */
final class OutFolder {
    private OutFolder() {}

    /** ./quarnel-PID-yyyyMMdd-HHmmss, absolute. */
    static File defaultFor(long pid, Date now) {
        String time = new SimpleDateFormat("yyyyMMdd-HHmmss").format(now);
        return absolute(new File("quarnel-" + pid + "-" + time));
    }

    /** As prepare, for a folder sent in an agent command, where values are separated by commas. */
    static String forCommand(File folder) {
        File absolute = absolute(folder);
        if (absolute.getPath().indexOf(',') >= 0) {
            throw new Failure("cannot send " + absolute + " to the agent: its path holds a comma");
        }
        return prepare(absolute);
    }

    /** Makes the folder if it is missing; its absolute path, or a Failure when it cannot be written into. */
    static String prepare(File folder) {
        File absolute = absolute(folder);
        absolute.mkdirs();
        if (!absolute.isDirectory() || !Files.isWritable(absolute.toPath())) {
            throw new Failure("cannot write into " + absolute);
        }
        return absolute.getPath();
    }

    private static File absolute(File folder) {
        return folder.toPath().toAbsolutePath().normalize().toFile();
    }
}
