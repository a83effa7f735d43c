package qelt.trace.report;

import java.util.ArrayList;
import java.util.List;

/**
 * What every pprof file of a folder says of the run beside its samples,
 * from meta.properties: the span of time it covers and the labels service,
 * host and pid on every sample, so that profiles of many processes can be
 * told apart once merged. A label the run did not record (a folder of an
 * older front end) is left out; the service always has a value.
 */
final class ProfileHeader {
    private ProfileHeader() {}

    /** Sets the times from the run's values under startKey and endKey, and the labels. */
    static void apply(PprofBuilder profile, RunInfo run, String startKey, String endKey) {
        profile.times(run.number(startKey), run.number(endKey));
        profile.labelEverySample(labels(run));
    }

    static String[] labels(RunInfo run) {
        List<String> labels = new ArrayList<>(6);
        labels.add(RunInfo.SERVICE);
        labels.add(run.service());
        for (String key : new String[] {RunInfo.HOST, RunInfo.PID}) {
            String value = run.text(key);
            if (value == null || value.isEmpty()) continue;
            labels.add(key);
            labels.add(value);
        }
        return labels.toArray(new String[0]);
    }
}
