package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.util.HashMap;
import java.util.Map;

/** cpu.collapsed: a line per stack, its frames joined by ';', then a space and its samples. */
final class CollapsedStacks {
    private CollapsedStacks() {}

    /** The samples of each stack; a missing file or a bad line is a failed check. */
    static Map<String, Long> read(File file, Check check) throws IOException {
        Map<String, Long> stacks = new HashMap<>();
        if (!file.isFile()) {
            check.fail("no " + file);
            return stacks;
        }
        for (String line : JvmRun.read(file).split("\n")) {
            if (line.isEmpty()) continue;
            int space = line.lastIndexOf(' ');
            try {
                stacks.merge(line.substring(0, space), Long.parseLong(line.substring(space + 1)), Long::sum);
            } catch (NumberFormatException | StringIndexOutOfBoundsException notAStack) {
                check.fail(file + ": not a stack and its count: " + line);
            }
        }
        return stacks;
    }

    static long total(Map<String, Long> stacks) {
        return stacks.values().stream().mapToLong(Long::longValue).sum();
    }

    static long total(File file, Check check) throws IOException {
        return total(read(file, check));
    }
}
