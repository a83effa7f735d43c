package qelt.trace;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.lang.management.ManagementFactory;
import java.time.Instant;
import java.util.Optional;
import java.util.Properties;
import qelt.trace.report.RunInfo;

/**
 * meta.properties: what the front end knows of the run beside the reports
 * (the program and its arguments, the agent options, when it ran, the
 * settings, the classes loaded), so that a report rendered later from the
 * saved folder shows the same summary. A value that cannot be had is left
 * out.
 */
final class RunRecord {
    private RunRecord() {}

    static void write(File file, long endMillis) throws IOException {
        Properties run = new Properties();
        String command = System.getProperty("sun.java.command");
        if (command != null) {
            int blank = command.indexOf(' ');
            run.setProperty(RunInfo.PROGRAM, blank < 0 ? command : command.substring(0, blank));
            run.setProperty(RunInfo.ARGUMENTS, blank < 0 ? "" : command.substring(blank + 1));
        }
        String options = AgentCommandLine.options();
        if (options != null) run.setProperty(RunInfo.AGENT_OPTIONS, options);
        long start = processStartMillis();
        if (start > 0) run.setProperty(RunInfo.START_MILLIS, Long.toString(start));
        run.setProperty(RunInfo.END_MILLIS, Long.toString(endMillis));
        run.setProperty(RunInfo.HEAP_MIN_AGE, Long.toString(Settings.heapMinAge()));
        run.setProperty(RunInfo.FILTERS, System.getProperty("qelt.trace.filters", ""));
        long classes = classesLoaded();
        if (classes >= 0) run.setProperty(RunInfo.CLASSES_LOADED, Long.toString(classes));
        run.setProperty(RunInfo.JAVA_VERSION, System.getProperty("java.version", "") + " ("
                + System.getProperty("java.vm.name", "") + ")");
        try (OutputStream out = new FileOutputStream(file)) {
            run.store(out, "Quarnel: the run the reports beside this file come from");
        }
    }

    private static long processStartMillis() {
        Optional<Instant> start = ProcessHandle.current().info().startInstant();
        return start.isPresent() ? start.get().toEpochMilli() : 0L;
    }

    /** Classes loaded since the JVM started; -1 where the management classes are not in the runtime. */
    private static long classesLoaded() {
        try {
            return ManagementFactory.getClassLoadingMXBean().getTotalLoadedClassCount();
        } catch (LinkageError | RuntimeException unavailable) {
            return -1;
        }
    }
}
