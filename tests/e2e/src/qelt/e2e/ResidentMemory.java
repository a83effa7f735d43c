package qelt.e2e;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;

/**
 * The resident memory of a running process over time, read from
 * /proc/pid/status (VmRSS) by a thread of its own until the process ends or
 * the sampling is stopped.
 */
final class ResidentMemory {
    /** One reading: milliseconds since the sampling began, resident kilobytes. */
    static final class Sample {
        final long millis, kilobytes;

        Sample(long millis, long kilobytes) {
            this.millis = millis;
            this.kilobytes = kilobytes;
        }
    }

    private final Path status;
    private final long intervalMillis;
    private final List<Sample> samples = new ArrayList<>();
    private final Thread reader;
    private volatile boolean stopped;

    private ResidentMemory(long pid, long intervalMillis) {
        this.status = Paths.get("/proc", Long.toString(pid), "status");
        this.intervalMillis = intervalMillis;
        this.reader = new Thread(this::readUntilGone, "rss-" + pid);
        reader.setDaemon(true);
    }

    static ResidentMemory watch(Process process, long intervalMillis) {
        ResidentMemory memory = new ResidentMemory(process.pid(), intervalMillis);
        memory.reader.start();
        return memory;
    }

    /** Stops the sampling; the readings so far stay. */
    void stop() throws InterruptedException {
        stopped = true;
        reader.interrupt();
        reader.join();
    }

    /** Every reading taken so far. */
    List<Sample> samples() {
        synchronized (samples) {
            return new ArrayList<>(samples);
        }
    }

    /** The highest reading at or after from and before to, in milliseconds; 0 if none. */
    static long peak(List<Sample> samples, long from, long to) {
        long peak = 0;
        for (Sample sample : samples) {
            if (sample.millis >= from && sample.millis < to) peak = Math.max(peak, sample.kilobytes);
        }
        return peak;
    }

    private void readUntilGone() {
        long start = System.nanoTime();
        while (!stopped) {
            long kilobytes = read();
            if (kilobytes < 0) return; // the process is gone
            synchronized (samples) {
                samples.add(new Sample((System.nanoTime() - start) / 1_000_000L, kilobytes));
            }
            try {
                Thread.sleep(intervalMillis);
            } catch (InterruptedException stop) {
                return;
            }
        }
    }

    /** VmRSS in kilobytes, or -1 when the process has ended. */
    private long read() {
        try {
            for (String line : Files.readAllLines(status, StandardCharsets.ISO_8859_1)) {
                if (line.startsWith("VmRSS:")) return Long.parseLong(line.replaceAll("[^0-9]", ""));
            }
            return -1; // a zombie has no VmRSS line
        } catch (IOException | NumberFormatException gone) {
            return -1;
        }
    }
}
