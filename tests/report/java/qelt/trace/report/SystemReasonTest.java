package qelt.trace.report;

import static org.junit.Assert.assertEquals;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.nio.file.AccessDeniedException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import org.junit.Test;

public class SystemReasonTest {
    @Test
    public void eachFailureGivesTheSystemsReason() {
        Object[][] cases = {
            {new AccessDeniedException("/srv/q"), "/srv/q: Permission denied"},
            {new NoSuchFileException("/srv/q/cpu.txt"), "/srv/q/cpu.txt: No such file or directory"},
            {new FileSystemException("/srv/q", null, "No space left on device"), "/srv/q: No space left on device"},
            {new FileSystemException("/a", "/b", "Read-only file system"), "/a -> /b: Read-only file system"},
            // A write's failure carries the reason alone.
            {new IOException("No space left on device"), "No space left on device"},
            {new IllegalStateException("closed"), "IllegalStateException: closed"},
            {new OutOfMemoryError(), "OutOfMemoryError"},
        };
        for (Object[] c : cases) assertEquals(c[1], SystemReason.of((Throwable) c[0]));
    }

    /** What the JDK really throws for a file under a plain file: the system's words, not the exception's name. */
    @Test
    public void aRealFailureIsSaidInTheSystemsWords() throws IOException {
        File plain = File.createTempFile("system-reason", ".txt");
        try {
            File below = new File(plain, "cpu.txt");
            try {
                Files.newOutputStream(below.toPath()).close();
                throw new AssertionError("a file was made under the file " + plain);
            } catch (IOException refused) {
                assertEquals(below + ": Not a directory", SystemReason.of(refused));
            }
            try {
                new FileOutputStream(below).close();
                throw new AssertionError("a file was made under the file " + plain);
            } catch (IOException refused) {
                assertEquals(below + " (Not a directory)", SystemReason.of(refused));
            }
        } finally {
            plain.delete();
        }
    }
}
