package qelt.trace.cli;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * How the client ends, so that Ctrl-C (or a kill) cannot leave a target half
 * done: a command that must finish registers what an interrupt does (end a
 * wait, pass the signal on), and the exit is then held until the command
 * has ended and gives its status.
 */
final class ClientExit {
    private ClientExit() {}

    /** A command's end, the reports of a large heap included, is waited for this long. */
    private static final long FINISH_LIMIT_SECONDS = 300;

    private static final CountDownLatch finished = new CountDownLatch(1);
    private static volatile int status = 1;
    private static volatile boolean shuttingDown;

    /** On the JVM's shut-down before the command ended: runs action, then waits for the command. */
    static void onInterrupt(Runnable action) {
        Thread hook = new Thread(() -> {
            shuttingDown = true;
            action.run();
            holdUntilFinished();
        }, "quarnel-interrupt");
        Runtime.getRuntime().addShutdownHook(hook);
    }

    /** The client's exit with this status, whether or not a shut-down is under way. */
    static void exit(int code) {
        status = code;
        finished.countDown();
        // In a shut-down System.exit would block for good; the hook halts instead.
        if (!shuttingDown) System.exit(code);
    }

    private static void holdUntilFinished() {
        boolean done;
        try {
            done = finished.await(FINISH_LIMIT_SECONDS, TimeUnit.SECONDS);
        } catch (InterruptedException stop) {
            done = false;
        }
        if (!done) System.err.println("quarnel: gave up waiting for the command to end");
        System.out.flush();
        System.err.flush();
        Runtime.getRuntime().halt(done ? status : 1);
    }
}
