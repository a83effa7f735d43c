package qelt.trace.cli;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.HashSet;
import java.util.Map;
import java.util.Set;

/**
 * The user a target JVM writes its reports as: its effective uid, gid and
 * groups from /proc/PID/status. When root profiles another user's JVM, the
 * folders the client makes for it are given to that user, and a folder is
 * checked to be one that user can write before anything is started.
 */
final class TargetUser {
    /** The client's own user: the one that writes in report, run and a JVM of the client's own user. */
    static final TargetUser CLIENT = new TargetUser(-1, -1, new HashSet<>());

    private static final long CLIENT_UID = uidOf("self");

    final long uid;
    private final long gid;
    private final Set<Long> groups;

    private TargetUser(long uid, long gid, Set<Long> groups) {
        this.uid = uid;
        this.gid = gid;
        this.groups = groups;
    }

    /** The target's user; the client's where it is the same, or where /proc cannot tell. */
    static TargetUser of(long pid) {
        String status = statusOf(Long.toString(pid));
        long uid = effective(field(status, "Uid:"));
        long gid = effective(field(status, "Gid:"));
        if (uid < 0 || gid < 0 || uid == CLIENT_UID) return CLIENT;
        Set<Long> groups = new HashSet<>();
        groups.add(gid);
        for (String group : field(status, "Groups:").trim().split("\\s+")) {
            if (!group.isEmpty()) groups.add(number(group));
        }
        return new TargetUser(uid, gid, groups);
    }

    /** Another user than the client's, whose folders the client, as root, makes and gives over. */
    boolean isOther() {
        return uid >= 0;
    }

    /** Gives a folder the client made to the target's user, so that the target can write into it. */
    void own(Path made) {
        if (!isOther()) return;
        try {
            Files.setAttribute(made, "unix:uid", (int) uid, LinkOption.NOFOLLOW_LINKS);
            Files.setAttribute(made, "unix:gid", (int) gid, LinkOption.NOFOLLOW_LINKS);
        } catch (IOException | RuntimeException refused) {
            throw new Failure("cannot give " + made + " to the user of the JVM (uid " + uid + "): "
                    + Messages.of(refused));
        }
    }

    /**
     * Null when the target can make files in the folder; else why not, from
     * the folder's owner and mode (an access list is not read: the target's
     * own write then tells).
     */
    String whyNotWritable(Path folder) {
        if (!isOther()) return Files.isWritable(folder) ? null : whyNotCreated(folder);
        if (uid == 0) return null;
        try {
            Map<String, Object> unix = Files.readAttributes(folder, "unix:uid,gid,mode");
            int mode = (Integer) unix.get("mode");
            long owner = ((Integer) unix.get("uid")).longValue();
            long group = ((Integer) unix.get("gid")).longValue();
            int bits = owner == uid ? mode >> 6 : groups.contains(group) ? mode >> 3 : mode;
            if ((bits & 3) == 3) return null;
            return "the JVM runs as uid " + uid + ", and the folder is owned by uid " + owner + ", group " + group
                    + ", with mode " + Integer.toOctalString(mode & 07777);
        } catch (IOException | RuntimeException unreadable) {
            return "its owner and mode cannot be read: " + Messages.of(unreadable);
        }
    }

    /** The system's reason a file cannot be made in folder, found by trying; the probe is removed. */
    private static String whyNotCreated(Path folder) {
        try {
            Files.delete(Files.createTempFile(folder, ".quarnel-", ".probe"));
            return "this user may not write into it";
        } catch (IOException | RuntimeException refused) {
            return Messages.ofFile(refused);
        }
    }

    private static long uidOf(String process) {
        return effective(field(statusOf(process), "Uid:"));
    }

    private static String statusOf(String process) {
        try {
            return new String(Files.readAllBytes(Paths.get("/proc", process, "status")), StandardCharsets.UTF_8);
        } catch (IOException | RuntimeException unreadable) {
            return "";
        }
    }

    /** The rest of the line that starts with name, or "". */
    private static String field(String status, String name) {
        for (String line : status.split("\n")) {
            if (line.startsWith(name)) return line.substring(name.length());
        }
        return "";
    }

    /** Of "real effective saved filesystem", the effective id; -1 when there is none. */
    private static long effective(String ids) {
        String[] fields = ids.trim().split("\\s+");
        return fields.length > 1 ? number(fields[1]) : -1;
    }

    private static long number(String text) {
        try {
            return Long.parseLong(text);
        } catch (NumberFormatException notANumber) {
            return -1;
        }
    }
}
