package qelt.trace.cli;

import java.util.LinkedHashMap;
import java.util.Map;

/**
 * The agent property qelt.trace.status, "state=running;since=...;options=0,10,1;
 * samples=...;live=...;out=...": what a loaded agent is doing, refreshed by it
 * about once a second, read with no command sent.
 */
final class AgentStatus {
    static final String PROPERTY = "qelt.trace.status";

    private final Map<String, String> fields;

    private AgentStatus(Map<String, String> fields) {
        this.fields = fields;
    }

    /** The status of the property's text; null for no text. Pairs without "=" are passed over. */
    static AgentStatus parse(String text) {
        if (text == null || text.trim().isEmpty()) return null;
        Map<String, String> fields = new LinkedHashMap<>();
        for (String pair : text.trim().split(";")) {
            int equals = pair.indexOf('=');
            if (equals > 0) fields.put(pair.substring(0, equals).trim(), pair.substring(equals + 1));
        }
        return new AgentStatus(fields);
    }

    boolean running() {
        return "running".equals(fields.get("state"));
    }

    String state() {
        return fields.getOrDefault("state", "?");
    }

    /** The three numbers as the agent gave them, or null. */
    String optionsText() {
        return fields.get("options");
    }

    ProfileOptions options() {
        String text = optionsText();
        return text == null ? null : ProfileOptions.ofStatus(text);
    }

    /** A field's text, or null when it is missing. */
    String text(String key) {
        return fields.get(key);
    }

    /** A count field (samples, live, snapshots), or -1 when it is missing or no number. */
    long count(String key) {
        try {
            return Long.parseLong(fields.getOrDefault(key, "-1").trim());
        } catch (NumberFormatException notANumber) {
            return -1;
        }
    }

    /** For quarnel list: "running 2,10,1, 4812 samples, 61234 live" or "stopped". */
    String summary() {
        StringBuilder text = new StringBuilder(state());
        if (!running()) return text.toString();
        if (optionsText() != null) text.append(' ').append(optionsText());
        long samples = count("samples");
        long live = count("live");
        if (samples >= 0) text.append(", ").append(samples).append(" samples");
        if (live >= 0) text.append(", ").append(live).append(sampledHeap() ? " sampled live" : " live");
        return text.toString();
    }

    /** Whether the live count is of sampled objects (heapSampling=BYTES among the fields). */
    boolean sampledHeap() {
        return count("heapSampling") > 0;
    }
}
