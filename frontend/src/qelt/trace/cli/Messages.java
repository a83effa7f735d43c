package qelt.trace.cli;

import qelt.trace.report.SystemReason;

/** A throwable's message as one line of a Failure. */
final class Messages {
    private Messages() {}

    /** For what nothing expected: its kind too, "IllegalStateException: ...". */
    static String withKind(Throwable thrown) {
        String kind = thrown.getClass().getSimpleName();
        String message = of(thrown);
        return message.equals(kind) ? kind : kind + ": " + message;
    }

    /** A file's failure as the system gives its reason: "/x: Permission denied"; the front end's own as they are. */
    static String ofFile(Throwable thrown) {
        return SystemReason.of(thrown).replaceAll("\\s*[\\r\\n]+\\s*", " ");
    }

    static String of(Throwable thrown) {
        String message = thrown.getMessage();
        if (message == null || message.trim().isEmpty()) return thrown.getClass().getSimpleName();
        return message.trim().replaceAll("\\s*[\\r\\n]+\\s*", " ");
    }
}
