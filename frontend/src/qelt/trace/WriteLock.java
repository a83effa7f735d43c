package qelt.trace;

/**
 * One write of reports at a time: the exit, a dump and a snapshot may come
 * from different threads, and whoever writes holds {@link #LOCK}. A class of
 * its own, so that taking the start of profiling loads no writer: the
 * writer's classes load when the first reports are written.
 */
final class WriteLock {
    private WriteLock() {}

    static final Object LOCK = new Object();
}
