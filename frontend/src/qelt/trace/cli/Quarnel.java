package qelt.trace.cli;

import java.io.File;
import java.io.IOException;
import qelt.trace.report.DiffRenderer;
import qelt.trace.report.ReportRenderer;
import qelt.trace.report.SafeFiles;

/**
 * The quarnel command: profiles JVMs running on this machine through the
 * JDK's attach mechanism, runs a program with the agent, renders a report
 * folder. A failure is one line on stderr and exit status 1; a profile
 * whose target ended during it says so, prints the page its target wrote
 * at its exit and exits with TargetEnded.EXIT_STATUS.
 */
public final class Quarnel {
    private Quarnel() {}

    public static void main(String[] args) {
        int status;
        try {
            status = run(Arguments.parse(args));
        } catch (Failure failure) {
            status = fail(failure.getMessage());
        } catch (TargetEnded ended) {
            System.err.println("quarnel: " + ended.getMessage());
            System.out.println(ended.page);
            status = TargetEnded.EXIT_STATUS;
        } catch (NoClassDefFoundError noAttach) {
            status = fail("this Java (" + System.getProperty("java.home") + ") has no jdk.attach module: run quarnel on a JDK");
        } catch (RuntimeException | Error unexpected) {
            // Even so one line: and an exit, as a profile's shut-down hook waits for one.
            status = fail(Messages.withKind(unexpected));
        }
        ClientExit.exit(status);
    }

    /** The command's exit status; what it prints on success goes to stdout. */
    static int run(Arguments arguments) {
        // What the client makes, folders and a rendered report, has the mode asked for.
        if (arguments.mode != null) SafeFiles.useMode(arguments.mode);
        if (arguments.help != null) {
            System.out.println(arguments.help.isEmpty() ? Usage.CLIENT : Usage.COMMANDS.get(arguments.help));
            return 0;
        }
        switch (arguments.command) {
            case "list":
                JvmList.print(System.out);
                return 0;
            case "profile":
                System.out.println(ProfileSession.run(arguments, AgentLibrary.path()));
                return 0;
            case "start":
                System.out.println(TargetCommands.start(arguments, AgentLibrary.path()));
                return 0;
            case "dump":
                System.out.println(TargetCommands.dump(arguments));
                return 0;
            case "stop":
                System.out.println(TargetCommands.stop(arguments));
                return 0;
            case "status":
                System.out.println(TargetCommands.status(arguments));
                return 0;
            case "run":
                return runProgram(arguments);
            case "diff":
                System.out.println(diff(arguments));
                return 0;
            default:
                System.out.println(render(arguments.folder));
                return 0;
        }
    }

    private static int runProgram(Arguments arguments) {
        String out = OutFolder.prepare(new File(arguments.out != null ? arguments.out : "quarnel-out"),
            TargetUser.CLIENT);
        return ProgramRun.run(ProgramRun.command(
            arguments.program, AgentLibrary.path(), arguments.options, out, arguments.intervalSeconds,
            arguments.heapSamplingAsked(), arguments.mode));
    }

    /** As java -jar quarnel-frontend.jar report FOLDER: the page's path. */
    private static String render(String folder) {
        try {
            return ReportRenderer.render(new File(folder)).getAbsolutePath();
        } catch (IOException | RuntimeException failure) {
            throw new Failure("cannot render " + folder + ": " + Messages.of(failure));
        }
    }

    /** As java -jar quarnel-frontend.jar diff BEFORE AFTER: the page's path. */
    private static String diff(Arguments arguments) {
        File out = arguments.out != null ? new File(arguments.out) : null;
        try {
            return DiffRenderer.render(new File(arguments.folder), new File(arguments.afterFolder), out)
                    .getAbsolutePath();
        } catch (IOException | RuntimeException failure) {
            throw new Failure("cannot compare " + arguments.folder + " with " + arguments.afterFolder + ": "
                    + Messages.of(failure));
        }
    }

    private static int fail(String message) {
        System.err.println("quarnel: " + message);
        return 1;
    }
}
