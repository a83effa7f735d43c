package qelt.trace.report;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.zip.GZIPInputStream;

/** A gzipped pprof profile read back, with each sample's stack as names. */
final class DecodedProfile {
    final List<String> strings = new ArrayList<>();
    final List<String> sampleTypes = new ArrayList<>();
    final String defaultSampleType;
    /** The profile's comments, its start and length, and its period as "type/unit" and value. */
    final List<String> comments = new ArrayList<>();
    final long timeNanos;
    final long durationNanos;
    final String periodType;
    final long period;
    final List<Sample> samples = new ArrayList<>();
    final Map<Long, String> functionNames = new HashMap<>();
    /** Function names to their system names, the full names the reports give. */
    final Map<String, String> systemNames = new HashMap<>();
    final Map<Long, Long> startLines = new HashMap<>();
    /** Location id to its function id and line. */
    final Map<Long, long[]> locations = new HashMap<>();

    static final class Sample {
        final List<String> stack = new ArrayList<>();
        long[] values;
        final Map<String, String> labels = new HashMap<>();
    }

    DecodedProfile(byte[] gzipped) throws IOException {
        List<ProtoReader.Field> profile = ProtoReader.fields(gunzip(gzipped));
        for (ProtoReader.Field field : ProtoReader.all(profile, 6)) strings.add(field.text());
        for (ProtoReader.Field field : ProtoReader.all(profile, 1)) {
            List<ProtoReader.Field> type = field.message();
            sampleTypes.add(strings.get((int) ProtoReader.scalar(type, 1)) + "/"
                    + strings.get((int) ProtoReader.scalar(type, 2)));
        }
        defaultSampleType = strings.get((int) ProtoReader.scalar(profile, 14));
        for (ProtoReader.Field field : ProtoReader.all(profile, 13)) comments.add(strings.get((int) field.value));
        timeNanos = ProtoReader.scalar(profile, 9);
        durationNanos = ProtoReader.scalar(profile, 10);
        List<ProtoReader.Field> periodTypes = ProtoReader.all(profile, 11);
        List<ProtoReader.Field> type = periodTypes.isEmpty() ? null : periodTypes.get(0).message();
        periodType = type == null ? null : strings.get((int) ProtoReader.scalar(type, 1)) + "/"
                + strings.get((int) ProtoReader.scalar(type, 2));
        period = ProtoReader.scalar(profile, 12);
        for (ProtoReader.Field field : ProtoReader.all(profile, 5)) {
            List<ProtoReader.Field> function = field.message();
            long id = ProtoReader.scalar(function, 1);
            String name = strings.get((int) ProtoReader.scalar(function, 2));
            functionNames.put(id, name);
            systemNames.put(name, strings.get((int) ProtoReader.scalar(function, 3)));
            startLines.put(id, ProtoReader.scalar(function, 5));
        }
        for (ProtoReader.Field field : ProtoReader.all(profile, 4)) {
            List<ProtoReader.Field> location = field.message();
            List<ProtoReader.Field> line = ProtoReader.all(location, 4).get(0).message();
            locations.put(ProtoReader.scalar(location, 1),
                    new long[] {ProtoReader.scalar(line, 1), ProtoReader.scalar(line, 2)});
        }
        for (ProtoReader.Field field : ProtoReader.all(profile, 2)) samples.add(sample(field.message()));
    }

    private Sample sample(List<ProtoReader.Field> fields) {
        Sample sample = new Sample();
        for (long location : ProtoReader.all(fields, 1).get(0).packed()) {
            sample.stack.add(functionNames.get(locations.get(location)[0]));
        }
        sample.values = ProtoReader.all(fields, 2).get(0).packed();
        for (ProtoReader.Field label : ProtoReader.all(fields, 3)) {
            List<ProtoReader.Field> pair = label.message();
            sample.labels.put(strings.get((int) ProtoReader.scalar(pair, 1)),
                    strings.get((int) ProtoReader.scalar(pair, 2)));
        }
        return sample;
    }

    /** The sample whose stack, leaf first, is these names; null when there is none. */
    Sample withStack(String... leafFirst) {
        for (Sample sample : samples) {
            if (sample.stack.equals(Arrays.asList(leafFirst))) return sample;
        }
        return null;
    }

    long total(int valueIndex) {
        long sum = 0;
        for (Sample sample : samples) sum += sample.values[valueIndex];
        return sum;
    }

    /** The location's line and its function's start line, for the function of this name. */
    long[] lines(String function) {
        for (Map.Entry<Long, long[]> location : locations.entrySet()) {
            long functionId = location.getValue()[0];
            if (functionNames.get(functionId).equals(function)) {
                return new long[] {location.getValue()[1], startLines.get(functionId)};
            }
        }
        return null;
    }

    private static byte[] gunzip(byte[] gzipped) throws IOException {
        try (InputStream in = new GZIPInputStream(new ByteArrayInputStream(gzipped))) {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            byte[] buffer = new byte[8192];
            for (int n; (n = in.read(buffer)) > 0;) out.write(buffer, 0, n);
            return out.toByteArray();
        }
    }
}
