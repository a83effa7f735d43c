package qelt.e2e;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.Arrays;
import java.util.Collections;

/**
 * The agent loaded through a JDK tool's launcher, as javac -J-agentpath:...:
 * the JVM's command line then names javac's options, not the JVM's, so the
 * run record must have the options from the agent itself, and the page must
 * say that heap tracking was off rather than that nothing was live.
 */
final class ToolLauncher {
    private ToolLauncher() {}

    static void run(Setup setup, Check check) throws Exception {
        File javac = new File(new File(setup.java).getParentFile(), "javac");
        if (!javac.canExecute()) {
            System.out.println("tool-launcher: " + javac + " is not there (a JRE); not run");
            return;
        }
        File directory = new File(setup.work, "run");
        Files.createDirectories(directory.toPath());
        Cleanup.empty(directory);
        File source = new File(directory, "Hello.java");
        Files.write(source.toPath(), "class Hello {}\n".getBytes(StandardCharsets.UTF_8));
        JvmRun run = JvmRun.startCommand(directory, Arrays.asList(javac.getPath(),
                "-J-agentpath:" + setup.agent + "=0,10,1", "-J-Dqelt.trace.out=reports", "-d", "classes",
                "Hello.java"), Collections.emptyMap()).finish(JvmRun.TIMEOUT_SECONDS);
        if (!Crashes.ranCleanly(run, 0)) {
            check.fail("javac did not end cleanly: " + run.describe());
            return;
        }
        check.that(new File(directory, "classes/Hello.class").isFile(), "javac wrote no class");
        String meta = JvmRun.read(run.report("meta.properties"));
        check.that(meta.contains("agent.options=0,10,1\n"), "the run record lacks the agent options: " + meta);
        String page = new String(Files.readAllBytes(run.report("report.html").toPath()), StandardCharsets.UTF_8);
        check.that(page.contains("Heap tracking was off"), "the page does not say heap tracking was off");
    }
}
