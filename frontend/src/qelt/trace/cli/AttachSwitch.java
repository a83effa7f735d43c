package qelt.trace.cli;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;

/**
 * Whether a JVM was started with its attach mechanism turned off
 * (-XX:+DisableAttachMechanism), from its command line and the variables the
 * JVM reads options from, in the order it reads them: the last word counts.
 * Such a JVM can be given the agent only at its start.
 */
final class AttachSwitch {
    private AttachSwitch() {}

    static final String OFF = "-XX:+DisableAttachMechanism";
    private static final String ON = "-XX:-DisableAttachMechanism";
    private static final String[] VARIABLES_BEFORE = {"JAVA_TOOL_OPTIONS", "JDK_JAVA_OPTIONS"};
    private static final String VARIABLE_AFTER = "_JAVA_OPTIONS";

    static boolean offIn(long pid) {
        String environment = read(pid, "environ");
        StringBuilder words = new StringBuilder();
        for (String name : VARIABLES_BEFORE) words.append(variable(environment, name)).append(' ');
        words.append(read(pid, "cmdline").replace('\0', ' ')).append(' ');
        words.append(variable(environment, VARIABLE_AFTER));
        String all = words.toString();
        return all.lastIndexOf(OFF) > all.lastIndexOf(ON);
    }

    private static String variable(String environment, String name) {
        for (String entry : environment.split("\0")) {
            if (entry.startsWith(name + "=")) return entry.substring(name.length() + 1);
        }
        return "";
    }

    /** A /proc file of the process, or "" where it cannot be read (another user's environment). */
    private static String read(long pid, String name) {
        try {
            return new String(Files.readAllBytes(Paths.get("/proc", Long.toString(pid), name)), StandardCharsets.UTF_8);
        } catch (IOException | RuntimeException unreadable) {
            return "";
        }
    }
}
