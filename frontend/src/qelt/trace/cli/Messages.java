package qelt.trace.cli;

/** A throwable's message as one line of a Failure. */
final class Messages {
    private Messages() {}

    static String of(Throwable thrown) {
        String message = thrown.getMessage();
        if (message == null || message.trim().isEmpty()) return thrown.getClass().getSimpleName();
        return message.trim().replaceAll("\\s*[\\r\\n]+\\s*", " ");
    }
}
