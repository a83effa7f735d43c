package qelt.trace;

/**
 * Run by the JVM at exit, after the program's own shutdown hooks, where the
 * agent's host on a current JDK registers it: the host settles the heap and
 * has the reports written while the JVM is still whole. Its native is the
 * host's, registered when the hook is made.
 */
final class ExitHook implements Runnable {
    ExitHook() {}

    @Override
    public void run() {
        atExit();
    }

    private static native void atExit();
}
