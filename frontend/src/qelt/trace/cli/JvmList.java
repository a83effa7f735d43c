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
        List<String[]> rows = new ArrayList<>();
        rows.add(new String[] {"PID", "QUARNEL", "MAIN CLASS"});
        long self = ProcessHandle.current().pid();
        for (VirtualMachineDescriptor jvm : jvms) {
            long pid = pid(jvm);
            if (pid == self || pid < 0) continue;
            rows.add(new String[] {Long.toString(pid), agentColumn(pid), jvm.displayName()});
        }
        for (String line : table(rows)) out.println(line);
    }

    /** The rows in columns as wide as their widest cell, the last column unpadded. */
    static List<String> table(List<String[]> rows) {
        int[] widths = new int[rows.get(0).length];
        for (String[] row : rows) {
            for (int i = 0; i < row.length - 1; i++) widths[i] = Math.max(widths[i], row[i].length());
        }
        List<String> lines = new ArrayList<>();
        for (String[] row : rows) {
            StringBuilder line = new StringBuilder();
            for (int i = 0; i < row.length - 1; i++) {
                line.append(row[i]);
                for (int pad = row[i].length(); pad < widths[i] + 2; pad++) line.append(' ');
            }
            lines.add(line.append(row[row.length - 1]).toString().trim());
        }
        return lines;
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
        try (TargetJvm jvm = TargetJvm.attach(pid, new CommandTimeout("list", CommandTimeout.STATUS_MILLIS))) {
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
