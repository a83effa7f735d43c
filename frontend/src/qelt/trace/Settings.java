package qelt.trace;

import java.io.File;

/**
 * The front end's settings: from system properties, and for the folder of
 * the reports and the snapshots, from the settings of the latest start of
 * profiling over them (StartSettings).
 */
final class Settings {
    private Settings() {}

    /** Until a start hands over settings of its own, the system properties alone. */
    private static volatile StartSettings start = new StartSettings("", System.getProperties());

    /** A start of profiling with these settings (key=value fields, maybe ""); bad values are told now. */
    static void started(String settings) {
        StartSettings given = new StartSettings(settings, System.getProperties());
        given.check();
        start = given;
    }

    static StartSettings start() {
        return start;
    }

    /** Directory of the reports. */
    static File outputDirectory() {
        return start.out();
    }

    /** Read once: the value goes into heap.txt and into the run record, and a bad one is told once. */
    private static long heapMinAge = -1;

    /** Minimum age in milliseconds of the objects in heap.txt: 0 for a value that is none. */
    static synchronized long heapMinAge() {
        if (heapMinAge < 0) heapMinAge = readHeapMinAge();
        return heapMinAge;
    }

    private static long readHeapMinAge() {
        String value = System.getProperty("qelt.trace.heapMinAge", "0").trim();
        long age;
        try {
            age = Long.parseLong(value);
        } catch (NumberFormatException notANumber) {
            return heapMinAgeReplaced(value, " is not a number of milliseconds; 0 is used");
        }
        return age < 0 ? heapMinAgeReplaced(value, " is negative; 0 is used") : age;
    }

    private static long heapMinAgeReplaced(String value, String why) {
        System.err.println(new StringBuilder("Quarnel: qelt.trace.heapMinAge=").append(value).append(why));
        return 0L;
    }

    /** True when the classes seen by instrumentClass are to be listed in classes.txt. */
    static boolean listClasses() {
        return Boolean.getBoolean("qelt.trace.listClasses");
    }

    /** Hands qelt.trace.filters to the agent, if set. */
    static void applyFilters() {
        String filters = System.getProperty("qelt.trace.filters");
        if (filters == null || filters.isEmpty()) return;
        try {
            Trace.setNativeFilters(Bytes.of(filters));
        } catch (UnsatisfiedLinkError noAgent) {
            System.err.println("Quarnel: qelt.trace.filters is ignored: the agent is not loaded");
        }
    }
}
