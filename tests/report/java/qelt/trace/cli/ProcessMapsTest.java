package qelt.trace.cli;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.io.FileReader;
import java.io.IOException;
import java.io.Reader;
import org.junit.Test;

public class ProcessMapsTest {
    private static ProcessMaps fixture(String name) throws IOException {
        File file = new File(System.getenv("QUARNEL_CLI_FIXTURES"), name);
        try (Reader in = new FileReader(file)) {
            return ProcessMaps.read(in);
        }
    }

    @Test
    public void aJvmsMapsGiveTheFirstAgentLibraryByItsExactFileName() throws IOException {
        ProcessMaps maps = fixture("jvm-with-agent.maps");
        assertTrue(maps.jvm);
        assertEquals("/home/dev/My Profiler/lib/libQuarnel.so", maps.agentLibrary);
    }

    @Test
    public void aProcessWithoutLibjvmIsNoJvm() throws IOException {
        ProcessMaps maps = fixture("shell.maps");
        assertFalse(maps.jvm);
        assertNull(maps.agentLibrary);
    }

    @Test
    public void theFileIsTheRestOfTheLineAfterTheFifthField() {
        String[][] cases = {
            {"7f0e51000000-7f0e51241000 r--p 00000000 08:01 2228341   /a b/libQuarnel.so", "/a b/libQuarnel.so"},
            {"7f0e51000000-7f0e51241000 r--p 00000000 08:01 2228341 /lib/x.so (deleted)", "/lib/x.so"},
            {"7ffd1a4e2000-7ffd1a503000 rw-p 00000000 00:00 0                          [stack]", null},
            {"7f0e40000000-7f0e40021000 rw-p 00000000 00:00 0 ", null},
            {"7f0e40000000-7f0e40021000 rw-p 00000000 00:00 0", null},
            {"garbage", null},
        };
        for (String[] c : cases) assertEquals(c[0], c[1], ProcessMaps.mappedFile(c[0]));
    }

    @Test
    public void aPidIsCheckedInProcBeforeAnyAttach() throws Exception {
        long self = ProcessHandle.current().pid();
        TargetProcess jvm = TargetProcess.inspect(self);
        assertFalse(jvm.agentLoaded());
        assertEquals("/ours/libQuarnel.so", jvm.libraryFor("/ours/libQuarnel.so"));
        Expect.failure("libQuarnel.so is not loaded in " + self + " (quarnel start " + self + " loads it)",
            () -> { throw jvm.notLoaded(); });

        Process sleeper = new ProcessBuilder("sleep", "30").start();
        try {
            Expect.failure(sleeper.pid() + " is not a JVM this user can attach to",
                () -> TargetProcess.inspect(sleeper.pid()));
        } finally {
            sleeper.destroy();
            sleeper.waitFor();
        }
        Expect.failure("no such process " + sleeper.pid(), () -> TargetProcess.inspect(sleeper.pid()));

        String[] threads = new File("/proc/self/task").list();
        long thread = -1;
        for (String id : threads) thread = Math.max(thread, Long.parseLong(id));
        long tid = thread;
        Expect.failure(tid + " is a thread of process " + self + ", not a process", () -> TargetProcess.inspect(tid));
    }
}
