package qelt.trace;

import java.util.ArrayList;
import java.util.List;
import qelt.trace.report.LineNames;

/**
 * The classes instrumentClass has seen, kept only when qelt.trace.listClasses
 * is true and written to classes.txt: a way to check that every class loaded
 * after start-up passes through the front end.
 */
final class ClassLog {
    private ClassLog() {}

    private static final boolean ENABLED = Settings.listClasses();
    private static final List<String> NAMES = new ArrayList<>();

    static void record(byte[] classFile) {
        if (!ENABLED) return;
        String name = ClassFileName.of(classFile);
        synchronized (NAMES) {
            NAMES.add(name);
        }
    }

    static boolean enabled() {
        return ENABLED;
    }

    /** One dotted class name a line, in the order the classes were seen, written as LineNames has it. */
    static byte[] text() {
        // A class first loaded while the text is built (LineNames itself) is recorded meanwhile.
        List<String> names;
        synchronized (NAMES) {
            names = new ArrayList<>(NAMES);
        }
        StringBuilder text = new StringBuilder();
        for (String name : names) text.append(LineNames.encode(name)).append('\n');
        return Bytes.of(text.toString());
    }
}
