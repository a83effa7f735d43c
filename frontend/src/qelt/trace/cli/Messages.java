package qelt.trace.cli;

import qelt.trace.report.SafeFiles;

/** A throwable's message as one line of a Failure. */
final class Messages {
    private Messages() {}

    /** For what nothing expected: its kind too, "IllegalStateException: ...". */
    static String withKind(Throwable thrown) {
        String kind = thrown.getClass().getSimpleName();
        String message = of(thrown);
        return message.equals(kind) ? kind : kind + ": " + message;
    }

    /** A file's failure: with its kind ("AccessDeniedException: /x"), but the front end's own as they are. */
    static String ofFile(Throwable thrown) {
        boolean own = thrown instanceof SafeFiles.LinkRefused || thrown.getClass() == java.io.IOException.class;
        return own ? of(thrown) : withKind(thrown);
    }

    static String of(Throwable thrown) {
        String message = thrown.getMessage();
        if (message == null || message.trim().isEmpty()) return thrown.getClass().getSimpleName();
        return message.trim().replaceAll("\\s*[\\r\\n]+\\s*", " ");
    }
}
