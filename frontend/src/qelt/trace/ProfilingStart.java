package qelt.trace;

/**
 * When the current profile began. Until the agent's host says profiling
 * started (an older host never does), it began when the front end was
 * initialised, at the JVM's start-up. After a start by attach, or a start
 * after a stop, the agent's heap table holds only the objects allocated
 * since then, and the reports say so.
 */
final class ProfilingStart {
    final long startMillis;
    /** When the heap table began, or -1 when it holds the objects of the whole run. */
    final long heapSinceMillis;

    private static volatile ProfilingStart current = new ProfilingStart(Trace.LOADED_MILLIS, -1);

    ProfilingStart(long startMillis, long heapSinceMillis) {
        this.startMillis = startMillis;
        this.heapSinceMillis = heapSinceMillis;
    }

    static ProfilingStart current() {
        return current;
    }

    /** Profiling starts now; attached: by attach or after a stop, with an empty heap table. */
    static ProfilingStart begin(long now, boolean attached) {
        ProfilingStart started = new ProfilingStart(now, attached ? now : -1);
        current = started;
        return started;
    }
}
