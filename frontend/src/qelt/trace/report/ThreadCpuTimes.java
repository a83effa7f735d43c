package qelt.trace.report;

import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * threads-cpu.txt: each thread's own CPU time in the profile, read from the
 * thread's own clock by the agent's host, beside cpu.txt, whose times are
 * the sampler's readings of its own clock. A line "Thread|name|nanoseconds"
 * a thread, in the order of cpu.txt's threads, -1 where the clock was not
 * read; the name is written as LineNames has it, and a "|" in it is itself
 * (the number is the last field). A
 * line that does not fit is passed over, and the threads of its name go
 * unpaired (OwnCpuTime).
 */
public final class ThreadCpuTimes {
    private ThreadCpuTimes() {}

    public static final String FILE = "threads-cpu.txt";

    /** One thread's line. */
    static final class Reading {
        final String name;
        /** Nanoseconds, -1 when not known. */
        final long nanos;

        Reading(String name, long nanos) {
            this.name = name;
            this.nanos = nanos;
        }
    }

    static List<Reading> parse(String text) {
        List<Reading> readings = new ArrayList<>();
        for (String line : TextLines.of(text)) {
            FieldCutter fields = new FieldCutter(line, '|');
            String tag = fields.first();
            Long nanos = FieldCutter.number(fields.last());
            if (!"Thread".equals(tag) || nanos == null) continue;
            readings.add(new Reading(LineNames.decode(fields.middle()), Math.max(-1, nanos.longValue())));
        }
        return readings;
    }

    /** The folder's readings; null without the file, where the sampler's times stand. */
    static List<Reading> read(File folder) throws IOException {
        String text = SavedReports.readIfThere(new File(folder, FILE));
        return text == null ? null : Collections.unmodifiableList(parse(text));
    }
}
