package qelt.trace.cli;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.Reader;

/**
 * What a process's /proc/PID/maps tells without touching the process: whether
 * it is a HotSpot JVM (libjvm.so is mapped) and where it loaded libQuarnel.so
 * from, if it did. A further command must go to that same file: another path
 * would load a second copy of the agent.
 */
final class ProcessMaps {
    static final String AGENT_FILE = "libQuarnel.so";
    private static final String JVM_FILE = "libjvm.so";

    final boolean jvm;
    /** The mapped agent library, or null. */
    final String agentLibrary;

    private ProcessMaps(boolean jvm, String agentLibrary) {
        this.jvm = jvm;
        this.agentLibrary = agentLibrary;
    }

    static ProcessMaps read(Reader maps) throws IOException {
        boolean jvm = false;
        String agent = null;
        BufferedReader lines = new BufferedReader(maps);
        for (String line; (line = lines.readLine()) != null; ) {
            String file = mappedFile(line);
            if (file == null) continue;
            String name = file.substring(file.lastIndexOf('/') + 1);
            if (name.equals(JVM_FILE)) jvm = true;
            if (name.equals(AGENT_FILE) && agent == null) agent = file;
        }
        return new ProcessMaps(jvm, agent);
    }

    /**
     * The file of one line "start-end perms offset dev inode  /path", or null for
     * an anonymous mapping or a pseudo-file such as [heap]. The path is the rest
     * of the line after the fifth field, so it may hold blanks. A file removed or
     * replaced since it was mapped carries " (deleted)": its path still names the
     * loaded copy to the dynamic linker, which matches a loaded library by name.
     */
    static String mappedFile(String line) {
        int at = 0;
        for (int field = 0; field < 5; field++) {
            at = line.indexOf(' ', at);
            if (at < 0) return null;
            while (at < line.length() && line.charAt(at) == ' ') at++;
        }
        if (at >= line.length() || line.charAt(at) != '/') return null;
        String path = line.substring(at);
        String deleted = " (deleted)";
        return path.endsWith(deleted) ? path.substring(0, path.length() - deleted.length()) : path;
    }
}
