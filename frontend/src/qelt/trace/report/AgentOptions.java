package qelt.trace.report;

import java.util.ArrayList;
import java.util.List;

/**
 * The agent's option string "mask,depth,sampling" as the agent reads it:
 * fields split at commas (empty ones vanish), each read like C's atoi. Used
 * to say why a view has no data.
 */
final class AgentOptions {
    static final int INSTRUMENT_CLASSES = 1;
    static final int TRACK_HEAP = 2;
    static final int MONITOR_WAITS = 4;

    final String text;
    final int mask;
    final int traceDepth;
    final boolean sampling;

    private AgentOptions(String text, int mask, int traceDepth, boolean sampling) {
        this.text = text;
        this.mask = mask;
        this.traceDepth = traceDepth;
        this.sampling = sampling;
    }

    /** The options of this text, or null when they are not known. */
    static AgentOptions parse(String text) {
        if (text == null) return null;
        String[] fields = nonEmptyFields(text);
        int mask = fields.length > 0 ? atoi(fields[0]) : 0;
        int depth = fields.length > 1 ? atoi(fields[1]) : 10;
        boolean sampling = fields.length > 2 && atoi(fields[2]) == 1;
        return new AgentOptions(text, mask, depth, sampling);
    }

    boolean tracksHeap() {
        return (mask & TRACK_HEAP) != 0;
    }

    private static String[] nonEmptyFields(String text) {
        List<String> fields = new ArrayList<>();
        for (String field : text.split(",")) {
            if (!field.isEmpty()) fields.add(field);
        }
        return fields.toArray(new String[0]);
    }

    /** Leading blanks, a sign, digits; stops at anything else; no digits give 0. */
    static int atoi(String text) {
        int at = 0;
        while (at < text.length() && Character.isWhitespace(text.charAt(at))) at++;
        boolean negative = false;
        if (at < text.length() && (text.charAt(at) == '-' || text.charAt(at) == '+')) {
            negative = text.charAt(at) == '-';
            at++;
        }
        long value = 0;
        while (at < text.length() && Character.isDigit(text.charAt(at)) && value <= Integer.MAX_VALUE) {
            value = value * 10 + (text.charAt(at) - '0');
            at++;
        }
        value = negative ? -value : value;
        return (int) Math.max(Integer.MIN_VALUE, Math.min(Integer.MAX_VALUE, value));
    }
}
