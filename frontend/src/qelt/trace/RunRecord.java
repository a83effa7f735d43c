package qelt.trace;

import java.io.File;
import java.io.IOException;
import java.lang.management.ManagementFactory;
import java.util.HashMap;
import java.util.Map;
import qelt.trace.report.HeapSampling;
import qelt.trace.report.RunInfo;

/**
 * meta.properties: what the front end knows of the run beside the reports
 * (the program and its arguments, the agent options, when it ran, the
 * settings, the classes loaded, the labels of the pprof samples), so that
 * a report rendered later from the saved folder shows the same summary. A
 * value that cannot be had is left out. The run starts when profiling
 * starts (ProfilingStart).
 */
final class RunRecord {
    private RunRecord() {}

    /** extra: more entries, such as a snapshot's window. */
    static void write(File file, long endMillis, Map<String, String> extra) throws IOException {
        Map<String, String> run = new HashMap<>(extra);
        String command = System.getProperty("sun.java.command");
        if (command != null) {
            int blank = command.indexOf(' ');
            run.put(RunInfo.PROGRAM, blank < 0 ? command : command.substring(0, blank));
            run.put(RunInfo.ARGUMENTS, blank < 0 ? "" : command.substring(blank + 1));
        }
        // The agent's host says what it was given; a JVM offering JVMPI has it on the command line.
        String options = System.getProperty("qelt.trace.agentOptions");
        if (options == null) options = AgentCommandLine.options();
        if (options != null) run.put(RunInfo.AGENT_OPTIONS, options);
        ProfilingStart start = ProfilingStart.current();
        run.put(RunInfo.START_MILLIS, Long.toString(start.startMillis));
        run.put(RunInfo.END_MILLIS, Long.toString(endMillis));
        if (start.heapSinceMillis >= 0) run.put(RunInfo.HEAP_SINCE, Long.toString(start.heapSinceMillis));
        run.put(RunInfo.HEAP_MIN_AGE, Long.toString(Settings.heapMinAge()));
        String heapNote = System.getProperty(HeapSettler.NOTE_PROPERTY);
        if (heapNote != null && !heapNote.isEmpty()) run.put(RunInfo.HEAP_NOTE, heapNote);
        putHeapSampling(run);
        run.put(RunInfo.FILTERS, System.getProperty("qelt.trace.filters", ""));
        long classes = classesLoaded();
        if (classes >= 0) run.put(RunInfo.CLASSES_LOADED, Long.toString(classes));
        putLabels(run);
        run.put(RunInfo.JAVA_VERSION, System.getProperty("java.version", "") + " ("
                + System.getProperty("java.vm.name", "") + ")");
        PropertiesText.write(file, "Quarnel: the run the reports beside this file come from", run);
    }

    /** The interval the agent's host sampled the heap at, as it used it (a bad setting gave 0). */
    private static void putHeapSampling(Map<String, String> run) {
        long interval = heapSamplingInterval();
        if (interval <= 0) return;
        run.put(RunInfo.HEAP_SAMPLING, Long.toString(interval));
        run.put(RunInfo.HEAP_ESTIMATE, HeapSampling.note(interval));
    }

    /** The interval the agent's host sampled the heap at, in bytes; 0 when every allocation is tracked. */
    static long heapSamplingInterval() {
        String used = System.getProperty("qelt.trace.heapSamplingBytes");
        try {
            return used == null ? 0 : Math.max(0, Long.parseLong(used.trim()));
        } catch (NumberFormatException notANumber) {
            return 0;
        }
    }

    /** What the pprof samples are labelled with; without a service of its own, the renderer takes the program. */
    private static void putLabels(Map<String, String> run) {
        String service = Settings.start().service();
        if (service != null) run.put(RunInfo.SERVICE, service);
        run.put(RunInfo.HOST, HostName.get());
        run.put(RunInfo.PID, Long.toString(ProcessHandle.current().pid()));
    }

    /**
     * The classes loaded: as the agent's host counted them at shut-down, or
     * else (a JVM with JVMPI) from the management classes; -1 where neither
     * can tell.
     */
    private static long classesLoaded() {
        String counted = System.getProperty("qelt.trace.classesLoaded");
        if (counted != null) {
            try {
                return Long.parseLong(counted);
            } catch (NumberFormatException notANumber) {
                // fall through to the management classes
            }
        }
        try {
            return ManagementFactory.getClassLoadingMXBean().getTotalLoadedClassCount();
        } catch (LinkageError | RuntimeException unavailable) {
            return -1;
        }
    }
}
