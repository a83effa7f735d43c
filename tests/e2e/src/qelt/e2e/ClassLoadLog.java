package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.List;

/** The JVM's class-load log (-Xlog:class+load): "[time][info][class,load] name source: where". */
final class ClassLoadLog {
    private ClassLoadLog() {}

    private static final String TAG = "[class,load] ";

    /** The classes loaded from the first one named on up to, not including, the second. */
    static List<String> loadedBetween(File log, String first, String end) throws IOException {
        List<String> names = new ArrayList<>();
        boolean inside = false;
        for (String line : JvmRun.read(log).split("\\n")) {
            int at = line.indexOf(TAG);
            if (at < 0) continue;
            String rest = line.substring(at + TAG.length());
            int space = rest.indexOf(' ');
            String name = space < 0 ? rest : rest.substring(0, space);
            if (name.equals(first)) inside = true;
            if (name.equals(end)) break;
            if (inside) names.add(name);
        }
        return names;
    }

    /** Hidden classes are named with the address of their definition after a slash. */
    static boolean isHidden(String name) {
        return name.contains("/0x");
    }
}
