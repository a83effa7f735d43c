package qelt.e2e;

import java.io.File;
import java.io.IOException;

/** cpu.collapsed: a line per stack, its frames joined by ';', then a space and its samples. */
final class CollapsedStacks {
    private CollapsedStacks() {}

    /** The samples of all stacks; a missing file or a bad line is a failed check. */
    static long total(File file, Check check) throws IOException {
        return total(file, "", check);
    }

    /** The samples of the stacks that pass through this frame (all for ""). */
    static long total(File file, String frame, Check check) throws IOException {
        if (!file.isFile()) {
            check.fail("no " + file);
            return 0;
        }
        long total = 0;
        for (String line : JvmRun.read(file).split("\n")) {
            if (line.isEmpty() || !line.contains(frame)) continue;
            try {
                total += Long.parseLong(line.substring(line.lastIndexOf(' ') + 1));
            } catch (NumberFormatException notACount) {
                check.fail(file + ": not a stack and its count: " + line);
            }
        }
        return total;
    }
}
