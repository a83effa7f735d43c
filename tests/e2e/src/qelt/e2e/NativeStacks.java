package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.util.Optional;
import java.util.concurrent.TimeUnit;

/**
 * The stacks of every thread of a hung process, for the report of the hang: the native ones by gdb,
 * and, for a JVM, the Java ones by the jstack beside its java (file name with ".java" before the
 * extension), taken first, while nothing else has stopped the process.
 */
final class NativeStacks {
    private NativeStacks() {}

    private static final long GDB_SECONDS = 120, JSTACK_SECONDS = 30;

    /** Writes the stacks into file; says where they are, or why there are none. */
    static String save(long pid, File file) throws InterruptedException {
        String java = saveJavaStacks(pid, javaStacksFile(file));
        ProcessBuilder gdb = new ProcessBuilder("gdb", "-p", Long.toString(pid), "-batch", "-nx",
                "-ex", "set pagination off", "-ex", "thread apply all bt")
                .redirectErrorStream(true).redirectOutput(file);
        return nativeStacks(gdb, file) + "; " + java;
    }

    private static String nativeStacks(ProcessBuilder gdb, File file) throws InterruptedException {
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

    static File javaStacksFile(File file) {
        String name = file.getName();
        int dot = name.lastIndexOf('.');
        String java = dot < 0 ? name + ".java" : name.substring(0, dot) + ".java" + name.substring(dot);
        return new File(file.getParentFile(), java);
    }

    /** jstack of the process, when it is a JVM whose bin folder holds one. */
    private static String saveJavaStacks(long pid, File file) throws InterruptedException {
        Optional<String> command = ProcessHandle.of(pid).flatMap(handle -> handle.info().command());
        File jstack = command.map(java -> new File(new File(java).getParentFile(), "jstack")).orElse(null);
        if (jstack == null || !jstack.canExecute()) return "no Java stacks (no jstack beside the process's command)";
        try {
            Process process = new ProcessBuilder(jstack.getPath(), Long.toString(pid)).redirectErrorStream(true)
                    .redirectOutput(file).start();
            if (!process.waitFor(JSTACK_SECONDS, TimeUnit.SECONDS)) {
                process.destroyForcibly().waitFor();
                return "jstack did not finish; partial Java stacks in " + file;
            }
            return "Java stacks in " + file;
        } catch (IOException noJstack) {
            return "no Java stacks: " + noJstack.getMessage();
        }
    }
}
