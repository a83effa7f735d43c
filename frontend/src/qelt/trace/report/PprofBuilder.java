package qelt.trace.report;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.util.HashMap;
import java.util.Map;
import java.util.zip.GZIPOutputStream;

/**
 * Builds a profile in pprof's profile.proto and gzips it. Each function
 * (a method, or an allocated type) has one location, so a location id
 * stands for its function; samples list their locations leaf first.
 */
final class PprofBuilder {
    // Field numbers of profile.proto.
    private static final int PROFILE_SAMPLE_TYPE = 1;
    private static final int PROFILE_SAMPLE = 2;
    private static final int PROFILE_MAPPING = 3;
    private static final int PROFILE_LOCATION = 4;
    private static final int PROFILE_FUNCTION = 5;
    private static final int PROFILE_STRING_TABLE = 6;
    private static final int PROFILE_TIME_NANOS = 9;
    private static final int PROFILE_DURATION_NANOS = 10;
    private static final int PROFILE_PERIOD_TYPE = 11;
    private static final int PROFILE_PERIOD = 12;
    private static final int PROFILE_COMMENT = 13;
    private static final int PROFILE_DEFAULT_SAMPLE_TYPE = 14;
    private static final int VALUE_TYPE_TYPE = 1;
    private static final int VALUE_TYPE_UNIT = 2;
    private static final int SAMPLE_LOCATION_ID = 1;
    private static final int SAMPLE_VALUE = 2;
    private static final int SAMPLE_LABEL = 3;
    private static final int LABEL_KEY = 1;
    private static final int LABEL_STR = 2;
    private static final int MAPPING_ID = 1;
    private static final int MAPPING_FILENAME = 5;
    private static final int MAPPING_HAS_FUNCTIONS = 7;
    private static final int MAPPING_HAS_LINE_NUMBERS = 9;
    private static final int LOCATION_ID = 1;
    private static final int LOCATION_MAPPING_ID = 2;
    private static final int LOCATION_LINE = 4;
    private static final int LINE_FUNCTION_ID = 1;
    private static final int LINE_LINE = 2;
    private static final int FUNCTION_ID = 1;
    private static final int FUNCTION_NAME = 2;
    private static final int FUNCTION_SYSTEM_NAME = 3;
    private static final int FUNCTION_START_LINE = 5;

    /** The one mapping: the JVM's code, with functions and lines already known, so nothing is symbolised. */
    private static final long MAPPING = 1;

    private final ProtoWriter fields = new ProtoWriter();
    private final ProtoWriter strings = new ProtoWriter();
    private final Map<String, Long> stringIds = new HashMap<>();
    private final Map<String, Long> locationIds = new HashMap<>();
    /** The labels every sample carries after its own, as key, value pairs. */
    private String[] commonLabels = new String[0];

    PprofBuilder() {
        string("");
        ProtoWriter mapping = new ProtoWriter().int64(MAPPING_ID, MAPPING);
        mapping.int64(MAPPING_FILENAME, string("jvm")).bool(MAPPING_HAS_FUNCTIONS, true);
        mapping.bool(MAPPING_HAS_LINE_NUMBERS, true);
        fields.message(PROFILE_MAPPING, mapping);
    }

    /** The index of a text in the string table, adding it when new. */
    long string(String text) {
        Long id = stringIds.get(text);
        if (id == null) {
            id = Long.valueOf(stringIds.size());
            stringIds.put(text, id);
            strings.string(PROFILE_STRING_TABLE, text);
        }
        return id.longValue();
    }

    PprofBuilder sampleType(String type, String unit) {
        fields.message(PROFILE_SAMPLE_TYPE, valueType(type, unit));
        return this;
    }

    PprofBuilder period(String type, String unit, long period) {
        fields.message(PROFILE_PERIOD_TYPE, valueType(type, unit)).int64(PROFILE_PERIOD, period);
        return this;
    }

    PprofBuilder defaultSampleType(String type) {
        fields.int64(PROFILE_DEFAULT_SAMPLE_TYPE, string(type));
        return this;
    }

    PprofBuilder comment(String text) {
        fields.int64(PROFILE_COMMENT, string(text));
        return this;
    }

    /** Start and length of the run, from epoch milliseconds; nothing when either is unknown. */
    PprofBuilder times(long startMillis, long endMillis) {
        if (startMillis > 0) fields.int64(PROFILE_TIME_NANOS, startMillis * 1_000_000L);
        if (startMillis > 0 && endMillis >= startMillis) {
            fields.int64(PROFILE_DURATION_NANOS, (endMillis - startMillis) * 1_000_000L);
        }
        return this;
    }

    /**
     * The location of a function, made with the function on first use.
     * line is the line shown for the location, startLine the function's
     * first known line; 0 for either means not known.
     */
    long location(String function, long line, long startLine) {
        return location(function, function, line, startLine);
    }

    /**
     * The location of a function shown as name, with its full name (the
     * one that tells it apart, and the one it is looked up by) as the
     * function's system name.
     */
    long location(String function, String name, long line, long startLine) {
        Long id = locationIds.get(function);
        if (id != null) return id.longValue();
        long newId = locationIds.size() + 1;
        locationIds.put(function, Long.valueOf(newId));
        ProtoWriter record = new ProtoWriter().int64(FUNCTION_ID, newId).int64(FUNCTION_NAME, string(name));
        record.int64(FUNCTION_SYSTEM_NAME, string(function)).int64(FUNCTION_START_LINE, startLine);
        fields.message(PROFILE_FUNCTION, record);
        ProtoWriter lineRecord = new ProtoWriter().int64(LINE_FUNCTION_ID, newId).int64(LINE_LINE, line);
        ProtoWriter location = new ProtoWriter().int64(LOCATION_ID, newId).int64(LOCATION_MAPPING_ID, MAPPING);
        fields.message(PROFILE_LOCATION, location.message(LOCATION_LINE, lineRecord));
        return newId;
    }

    /** Text labels, as key, value pairs, that every sample added from now on carries. */
    PprofBuilder labelEverySample(String... labels) {
        commonLabels = labels.clone();
        return this;
    }

    /** A sample: its locations leaf first, one value per sample type, and text labels as key, value pairs. */
    PprofBuilder sample(long[] locationsLeafFirst, long[] values, String... labels) {
        ProtoWriter sample = new ProtoWriter().packed(SAMPLE_LOCATION_ID, locationsLeafFirst);
        sample.packed(SAMPLE_VALUE, values);
        addLabels(sample, labels);
        addLabels(sample, commonLabels);
        fields.message(PROFILE_SAMPLE, sample);
        return this;
    }

    private void addLabels(ProtoWriter sample, String[] labels) {
        for (int i = 0; i + 1 < labels.length; i += 2) {
            ProtoWriter label = new ProtoWriter().int64(LABEL_KEY, string(labels[i]));
            sample.message(SAMPLE_LABEL, label.int64(LABEL_STR, string(labels[i + 1])));
        }
    }

    /** The profile, gzipped as pprof stores it. */
    byte[] gzipped() throws IOException {
        ProtoWriter profile = new ProtoWriter().append(fields).append(strings);
        ByteArrayOutputStream out = new ByteArrayOutputStream(profile.size() / 4 + 64);
        try (GZIPOutputStream gzip = new GZIPOutputStream(out)) {
            gzip.write(profile.toByteArray());
        }
        return out.toByteArray();
    }

    private ProtoWriter valueType(String type, String unit) {
        return new ProtoWriter().int64(VALUE_TYPE_TYPE, string(type)).int64(VALUE_TYPE_UNIT, string(unit));
    }
}
