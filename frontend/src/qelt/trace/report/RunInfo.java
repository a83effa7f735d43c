package qelt.trace.report;

import java.util.Properties;

/**
 * What the front end knew about the run when it wrote the reports, from
 * meta.properties: the program, the agent options, the times, the heap's
 * minimum age, the filters and the classes loaded. A folder without the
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

    AgentOptions agentOptions() {
        return AgentOptions.parse(text(AGENT_OPTIONS));
    }
}
