package qelt.e2e;

import java.util.List;

/** The agent's monitor-wait lines on standard output, told apart from the program's own. */
final class Diagnostics {
    private Diagnostics() {}

    static boolean isMonitorLine(String line) {
        return line.startsWith("wait thread: ") || line.startsWith("waited thread: ")
                || line.equals("JVMPI_EVENT_OBJECT_DUMP") || line.startsWith("type: ");
    }

    static String withoutMonitorLines(String output) {
        StringBuilder kept = new StringBuilder();
        for (String line : output.split("\n", -1)) {
            if (!isMonitorLine(line)) kept.append(line).append('\n');
        }
        // split keeps the text after the last line feed as a last, empty line
        return kept.substring(0, kept.length() - 1);
    }

    /** How often the line is followed by an object dump of an instance of the class. */
    static int waitBlocks(List<String> lines, String waitLine, String className) {
        int blocks = 0;
        for (int i = 0; i + 2 < lines.size(); i++) {
            if (lines.get(i).equals(waitLine) && lines.get(i + 1).equals("JVMPI_EVENT_OBJECT_DUMP")
                    && lines.get(i + 2).matches("type: 21 0x[0-9a-f]+ 0x[0-9a-f]+ " + className.replace("$", "\\$")))
                blocks++;
        }
        return blocks;
    }
}
