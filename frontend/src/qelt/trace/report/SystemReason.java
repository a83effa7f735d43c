package qelt.trace.report;

import java.io.IOException;
import java.nio.file.AccessDeniedException;
import java.nio.file.DirectoryNotEmptyException;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystemException;
import java.nio.file.NoSuchFileException;
import java.nio.file.NotDirectoryException;

/**
 * Why a file could not be written, as the system says it: "/srv/q: Permission
 * denied", "No space left on device". The file exceptions that carry no reason
 * of their own (an AccessDeniedException is only the file's name) are given
 * the words of the error they stand for.
 */
public final class SystemReason {
    private SystemReason() {}

    public static String of(Throwable failure) {
        if (failure instanceof FileSystemException) return ofFile((FileSystemException) failure);
        String message = failure.getMessage() == null ? "" : failure.getMessage().trim();
        boolean plain = failure instanceof SafeFiles.LinkRefused || failure.getClass() == IOException.class
                || failure.getClass() == java.io.FileNotFoundException.class;
        if (plain && !message.isEmpty()) return message;
        String kind = failure.getClass().getSimpleName();
        return message.isEmpty() ? kind : kind + ": " + message;
    }

    private static String ofFile(FileSystemException failure) {
        String reason = failure.getReason() != null ? failure.getReason() : reasonOf(failure);
        StringBuilder text = new StringBuilder();
        if (failure.getFile() != null) text.append(failure.getFile());
        if (failure.getOtherFile() != null) text.append(" -> ").append(failure.getOtherFile());
        return (text.length() > 0 ? text.append(": ") : text).append(reason).toString();
    }

    /** The errno words of the exceptions the JDK throws without a reason. */
    private static String reasonOf(FileSystemException failure) {
        if (failure instanceof AccessDeniedException) return "Permission denied";
        if (failure instanceof NoSuchFileException) return "No such file or directory";
        if (failure instanceof FileAlreadyExistsException) return "File exists";
        if (failure instanceof NotDirectoryException) return "Not a directory";
        if (failure instanceof DirectoryNotEmptyException) return "Directory not empty";
        return failure.getClass().getSimpleName();
    }
}
