package qelt.trace;

import java.io.File;

/** The front end's settings, all from system properties. */
final class Settings {
    private Settings() {}

    /** Directory of the reports. */
    static File outputDirectory() {
        return new File(System.getProperty("qelt.trace.out", "quarnel-out"));
    }

    /** Minimum age in milliseconds of the objects in heap.txt. */
    static long heapMinAge() {
        String value = System.getProperty("qelt.trace.heapMinAge", "0").trim();
        try {
            return Math.max(0L, Long.parseLong(value));
        } catch (NumberFormatException notANumber) {
            System.err.println(new StringBuilder("Quarnel: qelt.trace.heapMinAge=").append(value)
                    .append(" is not a number of milliseconds; 0 is used"));
            return 0L;
        }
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
