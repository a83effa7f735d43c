package qelt.trace.cli;

import com.sun.tools.attach.VirtualMachine;
import com.sun.tools.attach.VirtualMachineDescriptor;
import java.io.PrintStream;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;

/**
 * quarnel list: this user's JVMs on this machine, and for each what the agent
 * does there. Whether it is loaded is read from /proc; only a JVM that has it
 * loaded is attached to, to read its status.
 */
final class JvmList {
    private JvmList() {}

    static void print(PrintStream out) {
        List<VirtualMachineDescriptor> jvms = new ArrayList<>(VirtualMachine.list());
        jvms.sort(Comparator.comparingLong(JvmList::pid));
        out.println(row("PID", "QUARNEL", "MAIN CLASS"));
        long self = ProcessHandle.current().pid();
        for (VirtualMachineDescriptor jvm : jvms) {
            long pid = pid(jvm);
            if (pid == self || pid < 0) continue;
            out.println(row(Long.toString(pid), agentColumn(pid), jvm.displayName()));
        }
    }

    static String row(String pid, String agent, String main) {
        return String.format("%-8s %-36s %s", pid, agent, main).trim();
    }

    /** "-" without the agent, "?" when it cannot be told, else what AgentStatus.summary says. */
    private static String agentColumn(long pid) {
        TargetProcess target;
        try {
            target = TargetProcess.inspect(pid);
        } catch (Failure gone) {
            return "?";
        }
        if (!target.agentLoaded()) return "-";
        try (TargetJvm jvm = TargetJvm.attach(pid)) {
            AgentStatus status = jvm.status();
            return status == null ? "loaded" : status.summary();
        } catch (Failure refused) {
            return "?";
        }
    }

    private static long pid(VirtualMachineDescriptor jvm) {
        try {
            return Long.parseLong(jvm.id());
        } catch (NumberFormatException notAPid) {
            return -1;
        }
    }
}
