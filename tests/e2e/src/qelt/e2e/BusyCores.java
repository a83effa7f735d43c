package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;

/**
 * Spinning processes pinned to a few cores (taskset, from util-linux), one a core, so that a JVM pinned
 * to the same cores gets about half of each. Each spinner also ends by itself (timeout, from
 * coreutils) after its time, should this process be killed before it could stop them; one that ends
 * before its time (killed from outside) leaves its core to the JVM, which the caller is to tell.
 */
final class BusyCores implements AutoCloseable {
    /**
     * An endless loop in awk: a command line of its own, which a "sh -c 'while :...'" that someone else
     * kills by its pattern does not match.
     */
    private static final String SPIN = "BEGIN { for (;;) spins++ }";

    private final List<Process> spinners = new ArrayList<>();
    private final Thread stopAtExit = new Thread(this::stop, "stop spinners");

    private BusyCores() {}

    /** One spinner on each of these cores (a taskset list, "2,3,4"), each ending by itself after seconds. */
    static BusyCores start(String cores, long seconds) throws IOException {
        BusyCores busy = new BusyCores();
        Runtime.getRuntime().addShutdownHook(busy.stopAtExit);
        try {
            for (String core : cores.split(",")) {
                busy.spinners.add(new ProcessBuilder("taskset", "-c", core, "timeout", "-s", "KILL",
                        Long.toString(seconds), "awk", SPIN).redirectErrorStream(true)
                        .redirectOutput(ProcessBuilder.Redirect.to(new File("/dev/null"))).start());
            }
        } catch (IOException | RuntimeException failed) {
            busy.close();
            throw failed;
        }
        return busy;
    }

    /** How many spinners still run: a spinner that ended early left its core idle. */
    long running() {
        return spinners.stream().filter(Process::isAlive).count();
    }

    @Override
    public void close() {
        stop();
        try {
            Runtime.getRuntime().removeShutdownHook(stopAtExit);
        } catch (IllegalStateException exiting) {
            // the hook runs or has run: nothing left to stop
        }
    }

    private void stop() {
        for (Process spinner : spinners) {
            spinner.descendants().forEach(ProcessHandle::destroyForcibly);
            spinner.destroyForcibly();
        }
        for (Process spinner : spinners) {
            try {
                spinner.waitFor(10, TimeUnit.SECONDS);
            } catch (InterruptedException interrupted) {
                Thread.currentThread().interrupt();
                return;
            }
        }
    }

    /** The first count of the cores this process may run on, as taskset takes them. */
    static String first(int count) throws IOException {
        List<Integer> cores = allowed();
        return join(cores.subList(0, Math.min(count, cores.size())));
    }

    /** The last count of the cores this process may run on, as taskset takes them. */
    static String last(int count) throws IOException {
        List<Integer> cores = allowed();
        return join(cores.subList(Math.max(0, cores.size() - count), cores.size()));
    }

    private static List<Integer> allowed() throws IOException {
        List<Integer> cores = new ArrayList<>();
        for (String line : Files.readAllLines(Paths.get("/proc/self/status"))) {
            if (!line.startsWith("Cpus_allowed_list:")) continue;
            for (String range : line.substring(line.indexOf(':') + 1).trim().split(",")) {
                String[] ends = range.split("-");
                int from = Integer.parseInt(ends[0]), to = Integer.parseInt(ends[ends.length - 1]);
                for (int core = from; core <= to; core++) cores.add(core);
            }
        }
        if (cores.isEmpty()) cores.add(0);
        return cores;
    }

    private static String join(List<Integer> cores) {
        List<String> names = new ArrayList<>();
        for (int core : cores) names.add(Integer.toString(core));
        return String.join(",", names);
    }
}
