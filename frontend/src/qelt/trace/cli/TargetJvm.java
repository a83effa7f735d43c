package qelt.trace.cli;

import com.sun.tools.attach.AgentInitializationException;
import com.sun.tools.attach.AgentLoadException;
import com.sun.tools.attach.AttachNotSupportedException;
import com.sun.tools.attach.VirtualMachine;
import java.io.IOException;

/**
 * A JVM the client is attached to, through the JDK's attach mechanism: a
 * command is a load of the agent library with the command as its options,
 * and its outcome is read back from the agent properties.
 */
final class TargetJvm implements AutoCloseable {
    private final VirtualMachine vm;
    private final long pid;

    private TargetJvm(VirtualMachine vm, long pid) {
        this.vm = vm;
        this.pid = pid;
    }

    static TargetJvm attach(long pid) {
        try {
            return new TargetJvm(VirtualMachine.attach(Long.toString(pid)), pid);
        } catch (AttachNotSupportedException | IOException refused) {
            throw new Failure("the JVM refused the attach: " + Messages.of(refused));
        }
    }

    /** The agent's status, or null when the agent has set none. */
    AgentStatus status() {
        return AgentStatus.parse(property(AgentStatus.PROPERTY));
    }

    /** The status, or null when it cannot be read now (for the progress line, which just goes on). */
    AgentStatus statusIfReadable() {
        try {
            return status();
        } catch (Failure unreadable) {
            return null;
        }
    }

    /** Sends the command to the library; the agent's ok reply, or a Failure that says why not. */
    AgentReply send(String library, String command) {
        try {
            vm.loadAgentPath(library, command);
        } catch (AgentInitializationException failed) {
            AgentReply reply = reply();
            if (reply != null && !reply.ok) throw new Failure("the agent failed: " + reply.text);
            throw new Failure("the agent failed to " + AgentCommand.word(command) + " (code " + failed.returnValue()
                + ") and gave no reply");
        } catch (AgentLoadException notLoaded) {
            throw new Failure("the JVM could not load " + library + ": " + Messages.of(notLoaded));
        } catch (IOException lost) {
            throw new Failure("the JVM " + pid + " did not take the command: " + Messages.of(lost));
        }
        AgentReply reply = reply();
        if (reply == null) throw new Failure("the agent gave no reply to " + AgentCommand.word(command));
        if (!reply.ok) throw new Failure("the agent failed: " + reply.text);
        return reply;
    }

    private AgentReply reply() {
        return AgentReply.parse(property(AgentReply.PROPERTY));
    }

    private String property(String name) {
        try {
            return vm.getAgentProperties().getProperty(name);
        } catch (IOException lost) {
            throw new Failure("cannot read the agent properties of " + pid + ": " + Messages.of(lost));
        }
    }

    @Override
    public void close() {
        try {
            vm.detach();
        } catch (IOException alreadyGone) {
            // Nothing is left to release.
        }
    }
}
