package qelt.trace.cli;

import java.io.BufferedReader;
import java.io.File;
import java.io.FileReader;
import java.io.IOException;
import java.io.Reader;

/**
 * What the client learns of a pid before it attaches: that it is a process
 * of this user's that runs a JVM, and whether the agent is loaded in it.
 * Attaching to anything else is not harmless: the JDK wakes a JVM's attach
 * listener with SIGQUIT, which ends a process that is no JVM.
 */
final class TargetProcess {
    final long pid;
    /** Where the JVM loaded libQuarnel.so from, or null when it is not loaded. */
    final String agentLibrary;

    private TargetProcess(long pid, String agentLibrary) {
        this.pid = pid;
        this.agentLibrary = agentLibrary;
    }

    static TargetProcess inspect(long pid) {
        File process = new File("/proc", Long.toString(pid));
        if (!new File(process, "maps").exists()) throw new Failure("no such process " + pid);
        long group = threadGroup(process);
        if (group > 0 && group != pid) throw new Failure(pid + " is a thread of process " + group + ", not a process");
        ProcessMaps maps;
        try (Reader in = new FileReader(new File(process, "maps"))) {
            maps = ProcessMaps.read(in);
        } catch (IOException unreadable) {
            throw notAttachable(pid);
        }
        if (!maps.jvm) throw notAttachable(pid);
        return new TargetProcess(pid, maps.agentLibrary);
    }

    /**
     * The process a /proc entry belongs to: /proc holds every thread's id too,
     * unlisted, and the attach mechanism would signal the whole process for it.
     * 0 when it cannot be read.
     */
    private static long threadGroup(File process) {
        try (BufferedReader status = new BufferedReader(new FileReader(new File(process, "status")))) {
            for (String line; (line = status.readLine()) != null; ) {
                if (line.startsWith("Tgid:")) return Long.parseLong(line.substring(5).trim());
            }
        } catch (IOException | NumberFormatException unreadable) {
            // The maps read that follows tells what can be told.
        }
        return 0;
    }

    boolean agentLoaded() {
        return agentLibrary != null;
    }

    /** The library a command goes to: the copy the JVM loaded, else ours. */
    String libraryFor(String ours) {
        return agentLoaded() ? agentLibrary : ours;
    }

    /** False once the process has ended, also while it waits as a zombie for its parent to reap it. */
    boolean alive() {
        try (BufferedReader stat = new BufferedReader(new FileReader(new File("/proc/" + pid, "stat")))) {
            String line = stat.readLine();
            int end = line == null ? -1 : line.lastIndexOf(')');
            return end < 0 || end + 2 >= line.length() || line.charAt(end + 2) != 'Z';
        } catch (IOException gone) {
            return false;
        }
    }

    /** What a command for a loaded agent says where there is none. */
    Failure notLoaded() {
        return new Failure(ProcessMaps.AGENT_FILE + " is not loaded in " + pid + " (quarnel start " + pid + " loads it)");
    }

    private static Failure notAttachable(long pid) {
        return new Failure(pid + " is not a JVM this user can attach to");
    }
}
