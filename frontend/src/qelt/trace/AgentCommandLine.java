package qelt.trace;

import java.io.ByteArrayOutputStream;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.Charset;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * The agent's option string, found where the JVM was given it: on the
 * command line or in JAVA_TOOL_OPTIONS, as -agentpath:.../libQuarnel.so=OPTIONS,
 * -agentlib:Quarnel=OPTIONS or -XrunQuarnel:OPTIONS.
 */
final class AgentCommandLine {
    private AgentCommandLine() {}

    /** The options, "" when the agent was loaded without any, or null when they cannot be told. */
    static String options() {
        for (String argument : jvmArguments()) {
            String options = optionsIn(argument);
            if (options != null) return options;
        }
        return null;
    }

    /** The options in one JVM argument, or null when it does not load the agent. */
    static String optionsIn(String argument) {
        if (argument.startsWith("-XrunQuarnel")) {
            int colon = argument.indexOf(':');
            return colon < 0 ? "" : argument.substring(colon + 1);
        }
        boolean path = argument.startsWith("-agentpath:") && argument.contains("libQuarnel.");
        boolean library = argument.startsWith("-agentlib:Quarnel");
        if (!path && !library) return null;
        int equals = argument.indexOf('=');
        return equals < 0 ? "" : argument.substring(equals + 1);
    }

    private static List<String> jvmArguments() {
        List<String> arguments = new ArrayList<>(Arrays.asList(commandLine()));
        String toolOptions = System.getenv("JAVA_TOOL_OPTIONS");
        if (toolOptions != null) {
            for (String argument : toolOptions.trim().split("\\s+")) arguments.add(argument);
        }
        return arguments;
    }

    /**
     * The JVM's own command line. Linux's /proc gives it at the cost of one
     * read; ProcessHandle, elsewhere, loads and initialises a good many
     * classes at shut-down.
     */
    private static String[] commandLine() {
        try (InputStream in = new FileInputStream("/proc/self/cmdline")) {
            ByteArrayOutputStream bytes = new ByteArrayOutputStream();
            byte[] buffer = new byte[8192];
            for (int n; (n = in.read(buffer)) > 0; ) bytes.write(buffer, 0, n);
            String text = new String(bytes.toByteArray(), Charset.defaultCharset());
            String[] words = text.split("\0");
            // The first word is the program itself, as ProcessHandle leaves it out.
            return words.length > 1 ? Arrays.copyOfRange(words, 1, words.length) : new String[0];
        } catch (IOException | SecurityException notLinux) {
            return ProcessHandle.current().info().arguments().orElse(new String[0]);
        }
    }
}
