package qelt.trace;

import java.util.Collections;
import java.util.Map;
import qelt.trace.report.RunInfo;

/**
 * How a running JVM's reports counted its heap, for their meta.properties.
 * A full collection stops the program, for seconds on a large heap, so a
 * dump or a snapshot forces none unless one is asked for: its heap is then
 * the heap as the last collection left it, and the objects that died since
 * are counted with the live ones. A profile that tracks no heap says
 * nothing of it.
 */
final class HeapCounting {
    private HeapCounting() {}

    private static final String AS_LEFT =
            "the counts are the heap as the last collection left it, with the objects that died since";
    static final String SNAPSHOT_NOTE = "a snapshot forces no collection: " + AS_LEFT;
    static final String DUMP_NOTE = "a dump forces no collection unless asked (quarnel dump --collect): " + AS_LEFT;

    /** A dump's entries: collected, the host collected the heap right before it. */
    static Map<String, String> ofDump(boolean collected) {
        if (!heapTracked()) return Collections.emptyMap();
        return collected ? Collections.singletonMap(RunInfo.HEAP_COLLECTED, "true")
                : Collections.singletonMap(RunInfo.HEAP_NOTE, DUMP_NOTE);
    }

    /** The heap bit of the options the agent's host says the profile under way has. */
    static boolean heapTracked() {
        String options = System.getProperty("qelt.trace.agentOptions", "");
        int comma = options.indexOf(',');
        String mask = (comma < 0 ? options : options.substring(0, comma)).trim();
        try {
            return (Integer.parseInt(mask) & 2) != 0;
        } catch (NumberFormatException notANumber) {
            return false;
        }
    }
}
