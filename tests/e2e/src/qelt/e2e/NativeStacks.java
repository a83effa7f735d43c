package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.util.concurrent.TimeUnit;

/** The stacks of every thread of a hung process, by gdb and by jstack, for the report of the hang. */
final class NativeStacks {
    private NativeStacks() {}

    private static final long GDB_SECONDS = 120;

    /** Writes the stacks into file; says where they are, or why there are none. */
    static String save(long pid, File file) throws InterruptedException {
        return run(new ProcessBuilder("gdb", "-p", Long.toString(pid), "-batch", "-nx",
                "-ex", "set pagination off", "-ex", "thread apply all bt"), "native", file);
    }

    /** The Java threads' stacks by jstack, which a JVM frozen at a safepoint may not give. */
    static String saveJava(File jstack, long pid, File file) throws InterruptedException {
        return run(new ProcessBuilder(jstack.getPath(), Long.toString(pid)), "Java", file);
    }

    private static String run(ProcessBuilder tool, String kind, File file) throws InterruptedException {
        try {
            Process process = tool.redirectErrorStream(true).redirectOutput(file).start();
            if (!process.waitFor(GDB_SECONDS, TimeUnit.SECONDS)) {
                process.destroyForcibly().waitFor();
                return tool.command().get(0) + " did not finish; partial " + kind + " stacks in " + file;
            }
            return kind + " stacks in " + file;
        } catch (IOException noTool) {
            return "no " + kind + " stacks: " + noTool.getMessage();
        }
    }
}
