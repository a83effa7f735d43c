package qelt.trace.report;

import java.util.Properties;

/**
 * What the front end knew about the run when it wrote the reports, from
 * meta.properties: the program, the agent options, the times, the heap's
 * minimum age, the filters, the classes loaded, the labels of the pprof
 * samples and, for a snapshot, its window. A folder without the
 * file (reports written by hand or by an older front end) has none of it.
 */
public final class RunInfo {
    public static final String FILE = "meta.properties";

    public static final String PROGRAM = "program";
    public static final String ARGUMENTS = "arguments";
    public static final String AGENT_OPTIONS = "agent.options";
    public static final String START_MILLIS = "start.millis";
    public static final String END_MILLIS = "end.millis";
    public static final String HEAP_MIN_AGE = "heap.minAge";
    public static final String FILTERS = "filters";
    public static final String CLASSES_LOADED = "classes.loaded";
    public static final String JAVA_VERSION = "java.version";
    /** Set when the heap histogram could not be taken after a collection: what its counts include. */
    public static final String HEAP_NOTE = "heap.note";
    /** "true" when a dump asked for a full collection, and the heap was counted after it. */
    public static final String HEAP_COLLECTED = "heap.collected";
    /** Set when the heap was sampled (HeapSampling): the mean interval in bytes, and what the numbers are. */
    public static final String HEAP_SAMPLING = "heap.sampling";
    public static final String HEAP_ESTIMATE = "heap.estimate";
    /** Set when profiling was started by attach or started again: the heap table holds objects from then on. */
    public static final String HEAP_SINCE = "heap.since";
    /** The labels of every pprof sample: the service, the host and the process. */
    public static final String SERVICE = "service";
    public static final String HOST = "host";
    public static final String PID = "pid";
    /** A snapshot's window: the samples of window/ were taken between these. */
    public static final String WINDOW_START_MILLIS = "window.start.millis";
    public static final String WINDOW_END_MILLIS = "window.end.millis";
    /**
     * A scheduled snapshot's due time (the start plus a whole number of
     * intervals) and the interval; how late it was begun, when more than a
     * tenth of the interval; and how many due times were skipped right before
     * it, when any were.
     */
    public static final String SNAPSHOT_DUE_MILLIS = "snapshot.due.millis";
    public static final String SNAPSHOT_INTERVAL_MILLIS = "snapshot.interval.millis";
    public static final String SNAPSHOT_LATE_MILLIS = "snapshot.late.millis";
    public static final String SNAPSHOT_SKIPPED = "snapshot.skipped";

    private final Properties properties;

    RunInfo(Properties properties) {
        this.properties = properties;
    }

    /** The value of a key, or null when it was not written. */
    String text(String key) {
        return properties.getProperty(key);
    }

    /** The number under a key, or -1 when it is missing or no number. */
    long number(String key) {
        Long value = FieldCutter.number(text(key) == null ? null : text(key).trim());
        return value == null ? -1L : value.longValue();
    }

    /** The service the samples are labelled with: as configured, else the program, else "java". */
    String service() {
        String service = text(SERVICE);
        if (service == null || service.isEmpty()) service = text(PROGRAM);
        return service == null || service.isEmpty() ? "java" : service;
    }

    AgentOptions agentOptions() {
        return AgentOptions.parse(text(AGENT_OPTIONS));
    }
}
