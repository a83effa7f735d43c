package qelt.trace.cli;

import java.io.File;
import java.util.Date;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * quarnel profile: profiles a running JVM for a while and leaves its agent as
 * it found it: started, waited for (Ctrl-C ends the wait early), stopped with
 * every report written; or, when its owner had it running with these options,
 * only dumped. A profile another quarnel profile runs is not joined but
 * refused (RunningProfile). A target that ends during the wait writes its
 * reports at its exit: they are told with TargetEnded.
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
        TargetUser user = TargetUser.of(target.pid);
        File defaultOut = OutFolder.defaultFor(target.pid, new Date());
        try (TargetJvm jvm = TargetJvm.attach(target.pid, CommandTimeout.of(arguments))) {
            AgentStatus status = jvm.status();
            RunningProfile.refuseAnother(target.pid, status);
            ProfilePlan plan = ProfilePlan.choose(target.agentLoaded(), status, arguments.options);
            // Checked for the target's user before anything is started: the target is left as it was if not.
            String folder = arguments.out != null ? OutFolder.forCommand(new File(arguments.out), user)
                : OutFolder.createDefault(defaultOut, user);
            String library = target.libraryFor(ourLibrary);
            // From here on an interrupt only cuts the wait: the agent is never left running unasked.
            ClientExit.onInterrupt(interrupted::countDown);
            if (plan != ProfilePlan.JOIN) {
                start(jvm, library, AgentCommand.start(arguments.options, folder, arguments.intervalSeconds,
                arguments.heapSamplingAsked(), arguments.mode));
            }
            // A joined profile writes at the exit where its owner has it write.
            File atExit = new File(plan == ProfilePlan.JOIN && status.text("out") != null ? status.text("out") : folder);
            long waited = waitAndShow(jvm, target);
            if (waited >= 0) throw TargetEnded.after(target.pid, waited, arguments.durationMillis, atExit);
            jvm.renewTimeout();
            try {
                return jvm.send(library, plan.endCommand(folder, arguments.collect)).text;
            } catch (Failure notWritten) {
                if (!target.alive()) throw TargetEnded.after(target.pid, -1, arguments.durationMillis, atExit);
                if (plan == ProfilePlan.JOIN) throw notWritten;
                throw stopInto(jvm, library, target, user, folder, notWritten, arguments.collect);
            }
        }
    }

    /**
     * Starts the profile as this client's, which the status names; an agent
     * loaded from an older library knows no client field, and is sent the
     * start without it (a second profile is then not told from an owner's).
     */
    private static void start(TargetJvm jvm, String library, String command) {
        String client = AgentCommand.client(ProcessHandle.current().pid());
        try {
            jvm.send(library, command + client);
        } catch (Failure unknown) {
            if (!unknown.getMessage().contains("unknown field \"" + client.substring(1) + "\"")) throw unknown;
            jvm.send(library, command);
        }
    }

    /**
     * The reports could not be written into folder, so the agent did not
     * stop: what this command started must not run on. They go into a new
     * folder here instead, and the profile is stopped; the page's path is
     * printed, and the line that says so is returned. Where even that fails,
     * the line says that profiling goes on, and how to end it.
     */
    private static Failure stopInto(TargetJvm jvm, String library, TargetProcess target, TargetUser user,
            String folder, Failure notWritten, boolean collect) {
        String why = Messages.of(notWritten).replaceFirst("; profiling goes on$", "");
        String instead;
        try {
            instead = OutFolder.createDefault(OutFolder.defaultFor(target.pid, new Date()), user);
            jvm.renewTimeout();
            System.out.println(jvm.send(library, AgentCommand.stop(instead, collect)).text);
        } catch (Failure alsoFailed) {
            throw new Failure("could not write the reports into " + folder + " (" + why + "), nor into a new folder ("
                + Messages.of(alsoFailed) + "): profiling goes on in " + target.pid + "; quarnel stop " + target.pid
                + " --out DIR ends it");
        }
        return new Failure("could not write the reports into " + folder + " (" + why + "): they are in " + instead
            + ", and profiling is stopped");
    }

    /** -1 when the wait is over or was cut; the milliseconds waited when the target ended first. */
    private long waitAndShow(TargetJvm jvm, TargetProcess target) {
        Progress progress = Progress.onTerminal();
        long start = System.nanoTime();
        long total = arguments.durationMillis;
        try {
            for (long elapsed = 0; elapsed < total; elapsed = (System.nanoTime() - start) / 1_000_000) {
                if (interrupted.await(Math.min(1000, total - elapsed), TimeUnit.MILLISECONDS)) break;
                if (!target.alive()) return (System.nanoTime() - start) / 1_000_000;
                if (progress != null) {
                    progress.show((System.nanoTime() - start) / 1_000_000, total, jvm.statusIfReadable());
                }
            }
        } catch (InterruptedException stop) {
            Thread.currentThread().interrupt();
        } finally {
            if (progress != null) progress.end();
        }
        return -1;
    }
}
