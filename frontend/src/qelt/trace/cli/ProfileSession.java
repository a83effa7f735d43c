package qelt.trace.cli;

import java.io.File;
import java.util.Date;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * quarnel profile: profiles a running JVM for a while and leaves its agent as
 * it found it: started, waited for (Ctrl-C ends the wait early), stopped with
 * every report written; or, when its owner had it running with these options,
 * only dumped.
 */
final class ProfileSession {
    private final Arguments arguments;
    private final CountDownLatch interrupted = new CountDownLatch(1);

    private ProfileSession(Arguments arguments) {
        this.arguments = arguments;
    }

    /** The path of report.html. */
    static String run(Arguments arguments, String ourLibrary) {
        return new ProfileSession(arguments).profile(ourLibrary);
    }

    private String profile(String ourLibrary) {
        TargetProcess target = TargetProcess.inspect(arguments.pid);
        File out = arguments.out != null ? new File(arguments.out) : OutFolder.defaultFor(target.pid, new Date());
        try (TargetJvm jvm = TargetJvm.attach(target.pid, CommandTimeout.of(arguments))) {
            ProfilePlan plan = ProfilePlan.choose(target.agentLoaded(), jvm.status(), arguments.options);
            String folder = OutFolder.forCommand(out);
            String library = target.libraryFor(ourLibrary);
            // From here on an interrupt only cuts the wait: the agent is never left running unasked.
            ClientExit.onInterrupt(interrupted::countDown);
            if (plan != ProfilePlan.JOIN) {
                jvm.send(library, AgentCommand.start(arguments.options, folder, arguments.intervalSeconds,
                arguments.heapSampling));
            }
            waitAndShow(jvm, target);
            jvm.renewTimeout();
            return jvm.send(library, plan.endCommand(folder)).text;
        }
    }

    private void waitAndShow(TargetJvm jvm, TargetProcess target) {
        Progress progress = Progress.onTerminal();
        long start = System.nanoTime();
        long total = arguments.durationMillis;
        try {
            for (long elapsed = 0; elapsed < total; elapsed = (System.nanoTime() - start) / 1_000_000) {
                if (interrupted.await(Math.min(1000, total - elapsed), TimeUnit.MILLISECONDS)) break;
                if (!target.alive()) {
                    throw new Failure(target.pid + " ended during the profile");
                }
                if (progress != null) {
                    progress.show((System.nanoTime() - start) / 1_000_000, total, jvm.statusIfReadable());
                }
            }
        } catch (InterruptedException stop) {
            Thread.currentThread().interrupt();
        } finally {
            if (progress != null) progress.end();
        }
    }
}
