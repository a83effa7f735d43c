package qelt.trace;

import java.io.File;
import java.util.Arrays;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Properties;
import java.util.Set;
import qelt.trace.report.FileMode;

/**
 * The settings of one start of profiling: the key=value fields, joined by
 * ",", that the agent's host hands over from the start-up options or a
 * start command, each over the system property qelt.trace.KEY. Values are
 * read when asked for, so a property set later still counts. A bad value is
 * told once on standard error, with the default used instead.
 */
final class StartSettings {
    static final String OUT = "out";
    static final String INTERVAL = "interval";
    static final String KEEP = "keep";
    static final String SERVICE = "service";
    static final String MODE = "mode";
    private static final List<String> KEYS = Arrays.asList(OUT, INTERVAL, KEEP, SERVICE, MODE);

    static final String DEFAULT_OUT = "quarnel-out";
    static final int DEFAULT_KEEP = 60;
    /** Whole seconds, with room to count them in milliseconds. */
    private static final long MOST_SECONDS = Long.MAX_VALUE / 1000;

    private final Map<String, String> given = new HashMap<>();
    private final Properties properties;
    private final Set<String> told = new HashSet<>();

    StartSettings(String settings, Properties properties) {
        this.properties = properties;
        if (settings == null) return;
        for (String field : settings.split(",")) {
            if (field.trim().isEmpty()) continue;
            int equals = field.indexOf('=');
            String key = equals < 0 ? field.trim() : field.substring(0, equals).trim();
            if (equals < 0 || !KEYS.contains(key)) {
                tell("the setting \"" + field + "\" is ignored: settings are key=value, the keys out, interval, "
                        + "keep, service and mode");
            } else {
                given.put(key, field.substring(equals + 1).trim());
            }
        }
    }

    /** Checks every value now, so that a bad one is told at the start and not at its first use. */
    void check() {
        out();
        intervalMillis();
        keep();
        service();
        mode();
    }

    /** The folder of the reports, as given: relative to the JVM's working folder where not absolute. */
    File out() {
        String value = value(OUT);
        if (value == null) return new File(DEFAULT_OUT);
        if (!value.isEmpty()) return new File(value);
        tell(where(OUT) + "= names no folder; " + DEFAULT_OUT + " is used");
        return new File(DEFAULT_OUT);
    }

    /** Milliseconds between snapshots, 0 for none. */
    long intervalMillis() {
        String value = value(INTERVAL);
        if (value == null) return 0;
        Long seconds = wholeNumber(value);
        if (seconds != null && seconds.longValue() <= MOST_SECONDS) return seconds.longValue() * 1000;
        tell(where(INTERVAL) + "=" + value + " is not a whole number of seconds; 0 (no snapshots) is used");
        return 0;
    }

    /** How many snapshot folders are kept, at least 1. */
    int keep() {
        String value = value(KEEP);
        if (value == null) return DEFAULT_KEEP;
        Long keep = wholeNumber(value);
        if (keep != null && keep.longValue() >= 1 && keep.longValue() <= Integer.MAX_VALUE) return keep.intValue();
        tell(where(KEEP) + "=" + value + " is not a number of snapshots of 1 or more; " + DEFAULT_KEEP + " is used");
        return DEFAULT_KEEP;
    }

    /** The service the pprof samples are labelled with, or null for the default (the program). */
    String service() {
        String value = value(SERVICE);
        if (value == null || !value.isEmpty()) return value;
        tell(where(SERVICE) + "= names no service; the program's name is used");
        return null;
    }

    /** The permissions of the reports and of the folders made for them: 600 (and 700) unless asked. */
    FileMode mode() {
        String value = value(MODE);
        if (value == null) return FileMode.PRIVATE;
        FileMode mode = FileMode.parse(value);
        if (mode != null) return mode;
        tell(where(MODE) + "=" + value + " is not " + FileMode.EXPECTED + "; " + FileMode.PRIVATE + " is used");
        return FileMode.PRIVATE;
    }

    private String value(String key) {
        String value = given.get(key);
        if (value != null) return value;
        value = properties.getProperty("qelt.trace." + key);
        return value == null ? null : value.trim();
    }

    /** The key as the value was given: a field of the settings or a system property. */
    private String where(String key) {
        return given.containsKey(key) ? key : "qelt.trace." + key;
    }

    /** Digits alone, or null. */
    private static Long wholeNumber(String text) {
        if (text.isEmpty()) return null;
        for (int i = 0; i < text.length(); i++) {
            if (text.charAt(i) < '0' || text.charAt(i) > '9') return null;
        }
        try {
            return Long.valueOf(text);
        } catch (NumberFormatException tooLarge) {
            return null;
        }
    }

    private void tell(String what) {
        synchronized (told) {
            if (!told.add(what)) return;
        }
        System.err.println("Quarnel: " + what);
    }
}
