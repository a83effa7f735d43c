package qelt.trace.cli;

import com.sun.tools.attach.AgentInitializationException;
import com.sun.tools.attach.AgentLoadException;
import com.sun.tools.attach.AttachNotSupportedException;
import com.sun.tools.attach.VirtualMachine;
import java.io.IOException;

/**
 * A JVM the client is attached to, through the JDK's attach mechanism: a
 * command is a load of the agent library with the command as its options,
 * and its outcome is read back from the agent properties. Every call waits
 * for the JVM within the command's timeout.
 */
final class TargetJvm implements AutoCloseable {
    /** The progress line's reads of the status wait no longer than this. */
    private static final long PROGRESS_STATUS_MILLIS = 5_000;

    private final VirtualMachine vm;
    private final long pid;
    private final CommandTimeout timeout;

    private TargetJvm(VirtualMachine vm, long pid, CommandTimeout timeout) {
        this.vm = vm;
        this.pid = pid;
        this.timeout = timeout;
    }

    static TargetJvm attach(long pid, CommandTimeout timeout) {
        try {
            return new TargetJvm(timeout.call(pid, "take the attach",
                () -> VirtualMachine.attach(Long.toString(pid))), pid, timeout);
        } catch (AttachNotSupportedException refused) {
            if (AttachSwitch.offIn(pid)) {
                throw new Failure(pid + " was started with " + AttachSwitch.OFF + ": nothing can attach to it, so"
                    + " the agent cannot be loaded into it or reached now; -agentpath at its start gives it the agent");
            }
            throw new Failure("the JVM refused the attach: " + Messages.of(refused));
        } catch (IOException refused) {
            throw new Failure("the JVM refused the attach: " + Messages.of(refused));
        } catch (Exception unexpected) {
            throw unchecked(unexpected);
        }
    }

    /** The agent's status, or null when the agent has set none. */
    AgentStatus status() {
        return AgentStatus.parse(property(AgentStatus.PROPERTY, "give the agent's status"));
    }

    /** The status, or null when it cannot be read now (for the progress line, which just goes on). */
    AgentStatus statusIfReadable() {
        try {
            return AgentStatus.parse(timeout.callWithin(pid, "give the agent's status", PROGRESS_STATUS_MILLIS,
                () -> vm.getAgentProperties().getProperty(AgentStatus.PROPERTY)));
        } catch (Failure | IOException unreadable) {
            return null;
        }
    }

    /** The whole timeout again, for a command sent after a wait of the client's own. */
    void renewTimeout() {
        timeout.renew();
    }

    /** Sends the command to the library; the agent's ok reply, or a Failure that says why not. */
    AgentReply send(String library, String command) {
        String word = AgentCommand.word(command);
        try {
            timeout.call(pid, "answer the " + word + " command", () -> {
                vm.loadAgentPath(library, command);
                return null;
            });
        } catch (AgentInitializationException failed) {
            AgentReply reply = reply(word);
            if (reply != null && !reply.ok) throw new Failure("the agent failed: " + reply.text);
            throw new Failure("the agent failed to " + word + " (code " + failed.returnValue()
                + ") and gave no reply");
        } catch (AgentLoadException notLoaded) {
            throw new Failure("the JVM could not load " + library + ": " + Messages.of(notLoaded));
        } catch (IOException lost) {
            throw new Failure("the JVM " + pid + " did not take the command: " + Messages.of(lost));
        } catch (Exception unexpected) {
            throw unchecked(unexpected);
        }
        AgentReply reply = reply(word);
        if (reply == null) throw new Failure("the agent gave no reply to " + word);
        if (!reply.ok) throw new Failure("the agent failed: " + reply.text);
        return reply;
    }

    private AgentReply reply(String word) {
        return AgentReply.parse(property(AgentReply.PROPERTY, "give the agent's reply to " + word));
    }

    private String property(String name, String waitedFor) {
        try {
            return timeout.call(pid, waitedFor, () -> vm.getAgentProperties().getProperty(name));
        } catch (IOException lost) {
            throw new Failure("cannot read the agent properties of " + pid + ": " + Messages.of(lost));
        }
    }

    /** The calls throw no other checked exception: one that is left is a RuntimeException. */
    private static RuntimeException unchecked(Exception unexpected) {
        if (unexpected instanceof RuntimeException) return (RuntimeException) unexpected;
        return new Failure(Messages.withKind(unexpected));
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
