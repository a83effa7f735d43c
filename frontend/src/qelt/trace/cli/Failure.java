package qelt.trace.cli;

/**
 * What went wrong, as the one line the user reads after "quarnel: ". It
 * carries no stack trace: nothing of it is ever printed but the message.
 */
final class Failure extends RuntimeException {
    private static final long serialVersionUID = 1L;

    Failure(String message) {
        super(message, null, false, false);
    }
}
