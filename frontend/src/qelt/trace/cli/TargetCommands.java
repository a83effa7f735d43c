package qelt.trace.cli;

import java.io.File;
import java.util.function.UnaryOperator;

/** quarnel start, dump, stop and status: one command to a JVM, its reply's text to print. */
final class TargetCommands {
    private TargetCommands() {}

    /** Loads the agent if it is not loaded; refuses, as the agent would, other options than those running. */
    static String start(Arguments arguments, String ourLibrary) {
        TargetProcess target = TargetProcess.inspect(arguments.pid);
        try (TargetJvm jvm = TargetJvm.attach(target.pid, CommandTimeout.of(arguments))) {
            ProfilePlan plan = ProfilePlan.choose(target.agentLoaded(), jvm.status(), arguments.options);
            // A profile running with these options is joined as it samples the heap, unless told otherwise.
            String heapSampling = plan == ProfilePlan.JOIN ? arguments.heapSampling : arguments.heapSamplingAsked();
            String command = AgentCommand.start(arguments.options, preparedOut(arguments, target), arguments.intervalSeconds,
                heapSampling, arguments.mode);
            return jvm.send(target.libraryFor(ourLibrary), command).text;
        }
    }

    static String dump(Arguments arguments) {
        return toLoadedAgent(arguments, folder -> AgentCommand.dump(folder, arguments.collect));
    }

    /** A stop after a stop is done: the agent says so (an older one as an error, taken here as the same). */
    static String stop(Arguments arguments) {
        try {
            return toLoadedAgent(arguments, folder -> AgentCommand.stop(folder, arguments.collect));
        } catch (Failure failure) {
            if (!failure.getMessage().endsWith(": " + STOPPED_ALREADY)) throw failure;
            return "profiling was stopped already; nothing written";
        }
    }

    /** An older agent's reply to a stop when it is stopped. */
    private static final String STOPPED_ALREADY = "profiling is stopped already";

    static String status(Arguments arguments) {
        return toLoadedAgent(arguments, noFolder -> AgentCommand.status());
    }

    /** commandFor makes the command of the out folder (null for none), checked once the JVM is attached. */
    private static String toLoadedAgent(Arguments arguments, UnaryOperator<String> commandFor) {
        TargetProcess target = TargetProcess.inspect(arguments.pid);
        if (!target.agentLoaded()) throw notLoaded(target, arguments);
        try (TargetJvm jvm = TargetJvm.attach(target.pid, CommandTimeout.of(arguments))) {
            return jvm.send(target.agentLibrary, commandFor.apply(preparedOut(arguments, target))).text;
        }
    }

    /**
     * The agent is not loaded: the hint to load it holds only where the JVM
     * can be attached to, so that is tried first, and a refusal says why.
     */
    private static Failure notLoaded(TargetProcess target, Arguments arguments) {
        try {
            TargetJvm.attach(target.pid, CommandTimeout.of(arguments)).close();
            return target.notLoaded();
        } catch (Failure refused) {
            return refused;
        }
    }

    /** The folder given, made and checked for the target's user; null for the agent's own. */
    private static String preparedOut(Arguments arguments, TargetProcess target) {
        return arguments.out == null ? null
            : OutFolder.forCommand(new File(arguments.out), TargetUser.of(target.pid));
    }
}
