package qelt.e2e;

/**
 * The end-to-end tests: each scenario runs an example program on a real JVM
 * with the agent and checks its output, its exit status and the reports.
 *
 * <p>Usage: Main scenario --java path --agent libQuarnel.so --examples jar --work dir [--strict]
 * [--runs n] [--parallel n] [--seconds n] [--report-only] [--mode m]; --runs, --parallel and --seconds size
 * the exit, soak and options scenarios (--runs also the restart-memory cycles); --report-only prints cpu-truth's figures without checking its
 * targets, and --mode runs one of its modes alone.
 */
public final class Main {
    private Main() {}

    public static void main(String[] args) throws Exception {
        if (args.length < 1) usage();
        Setup setup = Setup.parse(args, 1);
        Check check = new Check();
        switch (args[0]) {
            case "sampling": Scenarios.sampling(setup, check); break;
            case "sampling-handshake": Scenarios.samplingByHandshake(setup, check); break;
            case "heap": Scenarios.heap(setup, check); break;
            case "heap-sampled": SampledHeap.run(setup, check); break;
            case "hook": Scenarios.hook(setup, check); break;
            case "monitor": Scenarios.monitor(setup, check); break;
            case "everything": Scenarios.everything(setup, check); break;
            case "out-of-memory": OutOfMemoryExit.run(setup, check); break;
            case "startup-recorder": StartupWithRecorder.run(setup, check); break;
            case "exit": ExitLoad.run(setup, check); break;
            case "exit-cases": ExitCases.run(setup, check); break;
            case "real-database": RealDatabase.run(setup, check); break;
            case "tool-launcher": ToolLauncher.run(setup, check); break;
            case "servlet-container": ServletContainer.run(setup, check); break;
            case "virtual-threads": VirtualThreads.run(setup, check); break;
            case "javac-tree": RealPrograms.javacTree(setup, check); break;
            case "many-threads": ThreadFairness.run(setup, check); break;
            case "cpu-truth": CpuTruth.run(setup, check); break;
            case "own-clocks": OwnClocks.run(setup, check); break;
            case "exit-heap": ExitCases.repeated(setup, check); break;
            case "soak": Soak.run(setup, check); break;
            case "options": BadOptions.run(setup, check); break;
            case "attach": AttachScenarios.attach(setup, check); break;
            case "attach-heap": AttachScenarios.attachHeap(setup, check); break;
            case "commands": AttachScenarios.commands(setup, check); break;
            case "schedule": ScheduledSnapshots.run(setup, check); break;
            case "leak-suspects": LeakingProgram.run(setup, check); break;
            case "attach-settings": AttachScenarios.attachSettings(setup, check); break;
            case "attach-defaults": ClientDefaults.run(setup, check); break;
            case "attach-errors": AttachScenarios.attachErrors(setup, check); break;
            case "command-words": CommandWords.run(setup, check); break;
            case "other-profiler": OtherProfiler.run(setup, check); break;
            case "deep-stack": DeepStacks.run(setup, check); break;
            case "line-breaking-names": LineBreakingNames.run(setup, check); break;
            case "safe-writes": SafeOutputs.run(setup, check); break;
            case "full-disk": FullDisk.run(setup, check); break;
            case "two-writers": SharedFolders.twoWriters(setup, check); break;
            case "profile-other-user": SharedFolders.otherUsersJvm(setup, check); break;
            case "restart": RestartCycles.run(setup, check); break;
            case "restart-memory": RestartCycles.memory(setup, check); break;
            case "allocation-load": AllocationLoad.run(setup, check); break;
            default: usage();
        }
        if (check.passed()) {
            System.out.println(args[0] + ": passed");
            return;
        }
        System.out.println(args[0] + ": FAILED");
        for (String failure : check.failures()) System.out.println("  " + failure);
        System.exit(1);
    }

    private static void usage() {
        System.err.println("usage: Main sampling|sampling-handshake|heap|heap-sampled|hook|monitor|everything|startup-recorder"
                + "|out-of-memory|exit|exit-cases|real-database|tool-launcher|servlet-container|virtual-threads|javac-tree|many-threads"
                + "|cpu-truth|exit-heap|soak|options|attach|attach-heap|attach-settings|attach-defaults|commands|schedule|attach-errors|command-words|leak-suspects|other-profiler|deep-stack"
                + "|line-breaking-names|safe-writes|full-disk|two-writers|profile-other-user|restart|restart-memory|allocation-load"
                + " --java path --agent lib --examples jar --work dir [--strict] [--runs n] [--parallel n] [--seconds n]"
                + " [--report-only] [--mode m]");
        System.exit(2);
    }
}
