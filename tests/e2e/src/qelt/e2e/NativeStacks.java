package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.util.concurrent.TimeUnit;

/** The native stacks of every thread of a hung process, by gdb, for the report of the hang. */
final class NativeStacks {
    private NativeStacks() {}

    private static final long GDB_SECONDS = 120;

    /** Writes the stacks into file; says where they are, or why there are none. */
    static String save(long pid, File file) throws InterruptedException {
        ProcessBuilder gdb = new ProcessBuilder("gdb", "-p", Long.toString(pid), "-batch", "-nx",
                "-ex", "set pagination off", "-ex", "thread apply all bt")
                .redirectErrorStream(true).redirectOutput(file);
        try {
            Process process = gdb.start();
            if (!process.waitFor(GDB_SECONDS, TimeUnit.SECONDS)) {
                process.destroyForcibly().waitFor();
                return "gdb did not finish; partial stacks in " + file;
            }
            return "native stacks in " + file;
        } catch (IOException noGdb) {
            return "no native stacks: " + noGdb.getMessage();
        }
    }
}
