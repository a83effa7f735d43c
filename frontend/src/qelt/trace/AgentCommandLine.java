package qelt.trace;

import java.util.ArrayList;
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
        List<String> arguments = new ArrayList<>();
        String[] commandLine = ProcessHandle.current().info().arguments().orElse(new String[0]);
        for (String argument : commandLine) arguments.add(argument);
        String toolOptions = System.getenv("JAVA_TOOL_OPTIONS");
        if (toolOptions != null) {
            for (String argument : toolOptions.trim().split("\\s+")) arguments.add(argument);
        }
        return arguments;
    }
}
