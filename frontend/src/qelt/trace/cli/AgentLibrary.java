package qelt.trace.cli;

import java.io.File;
import java.net.URISyntaxException;

/**
 * Our libQuarnel.so: the launcher passes it as quarnel.library; without it,
 * the library beside this jar, where the build and the install put both.
 */
final class AgentLibrary {
    private AgentLibrary() {}

    static String path() {
        String given = System.getProperty("quarnel.library");
        File library = given != null ? new File(given) : besideJar();
        if (library == null || !library.isFile()) {
            throw new Failure("no " + ProcessMaps.AGENT_FILE + " at " + (library == null ? "?" : library.getPath())
                + " (the quarnel launcher passes it as -Dquarnel.library)");
        }
        return library.getAbsolutePath();
    }

    private static File besideJar() {
        try {
            File jar = new File(AgentLibrary.class.getProtectionDomain().getCodeSource().getLocation().toURI());
            return new File(jar.getParentFile(), ProcessMaps.AGENT_FILE);
        } catch (URISyntaxException | RuntimeException unknownLocation) {
            return null;
        }
    }
}
