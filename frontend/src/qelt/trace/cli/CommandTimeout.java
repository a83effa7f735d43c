package qelt.trace.cli;

import java.util.concurrent.ExecutionException;
import java.util.concurrent.FutureTask;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;

/**
 * How long a command waits for a JVM's answer. A JVM that never answers (stopped
 * by a signal, frozen at a safepoint) would otherwise hold the client for good:
 * each call to it runs on a thread of its own, and a call past the command's
 * limit ends the command with one line naming what it waited for, leaving the
 * JVM as it is. The limit counts from the command's first call to the JVM
 * (renewed for the end of a profile, after its wait).
 */
final class CommandTimeout {
    /** Commands that may write the reports of a large heap: start (a collection), dump, stop, profile. */
    static final long REPORTS_MILLIS = 120_000;
    /** Commands that only read the status: status, list. */
    static final long STATUS_MILLIS = 15_000;

    /** A call to the JVM, with the exceptions it may end in. */
    interface Call<T, E extends Exception> {
        T run() throws E;
    }

    private final String command;
    private final long millis;
    private long deadline;

    CommandTimeout(String command, long millis) {
        this.command = command;
        this.millis = millis;
        renew();
    }

    /** The limit of this command: --timeout, else the default for what it does. */
    static CommandTimeout of(Arguments arguments) {
        if (arguments.timeoutMillis != null) return new CommandTimeout(arguments.command, arguments.timeoutMillis);
        boolean statusOnly = arguments.command.equals("status") || arguments.command.equals("list");
        return new CommandTimeout(arguments.command, statusOnly ? STATUS_MILLIS : REPORTS_MILLIS);
    }

    long limitMillis() {
        return millis;
    }

    /** The whole limit again, from now. */
    void renew() {
        deadline = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(millis);
    }

    /** Runs the call within what is left of the limit. */
    <T, E extends Exception> T call(long pid, String waitedFor, Call<T, E> call) throws E {
        return within(pid, waitedFor, deadline - System.nanoTime(), call);
    }

    /**
     * Runs the call within limitMillis of its own, whatever is left of the command's limit: the progress
     * line's reads, made while the client waits between the command's calls.
     */
    <T, E extends Exception> T callWithin(long pid, String waitedFor, long limitMillis, Call<T, E> call) throws E {
        return within(pid, waitedFor, TimeUnit.MILLISECONDS.toNanos(limitMillis), call);
    }

    private Failure timedOut(long pid, String waitedFor) {
        return new Failure(command + ": JVM " + pid + " did not " + waitedFor + " within " + limitText()
            + "; it was left as it is (--timeout sets the limit)");
    }

    private String limitText() {
        return millis < 60_000 && millis % 1000 != 0 ? millis + "ms" : DurationText.format(millis);
    }

    @SuppressWarnings("unchecked")
    private <T, E extends Exception> T within(long pid, String waitedFor, long nanos, Call<T, E> call) throws E {
        // Past the limit no call is begun.
        if (nanos <= 0) throw timedOut(pid, waitedFor);
        FutureTask<T> task = new FutureTask<>(call::run);
        Thread thread = new Thread(task, "quarnel-" + command);
        // A call that never returns must not keep the client from its exit.
        thread.setDaemon(true);
        thread.start();
        try {
            return task.get(Math.max(0, nanos), TimeUnit.NANOSECONDS);
        } catch (TimeoutException noAnswer) {
            task.cancel(true);
            throw timedOut(pid, waitedFor);
        } catch (InterruptedException interrupted) {
            Thread.currentThread().interrupt();
            throw new Failure(command + ": interrupted while waiting for JVM " + pid + " to " + waitedFor);
        } catch (ExecutionException failed) {
            Throwable cause = failed.getCause();
            if (cause instanceof Error) throw (Error) cause;
            throw (E) cause;
        }
    }
}
