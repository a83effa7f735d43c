package qelt.trace.cli;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import java.util.Arrays;
import java.util.List;
import org.junit.Test;

public class ArgumentsTest {
    @Test
    public void eachCommandTakesItsOptionsInBothFormsAndDefaultsTheRest() {
        Arguments profile = Arguments.parse("profile", "4242");
        assertEquals(4242, profile.pid);
        assertEquals(30_000, profile.durationMillis);
        assertEquals("0,10,1", profile.options.text());
        assertNull(profile.out);
        assertNull(profile.intervalSeconds);

        Arguments given = Arguments.parse(
            "profile", "--duration", "2m", "--options=2,10,1", "4242", "--out", "/tmp/p", "--interval=5");
        assertEquals(120_000, given.durationMillis);
        assertEquals("2,10,1", given.options.text());
        assertEquals("/tmp/p", given.out);
        assertEquals(Long.valueOf(5), given.intervalSeconds);

        assertEquals("7,10,1", Arguments.parse("run", "--", "java", "-version").options.text());
        assertEquals("r", Arguments.parse("report", "r").folder);
        assertEquals(7, Arguments.parse("stop", "7", "--out", "o").pid);
        assertNull(profile.timeoutMillis);
        assertEquals(Long.valueOf(3_000), Arguments.parse("status", "7", "--timeout=3s").timeoutMillis);
        assertEquals(Long.valueOf(300_000), Arguments.parse("dump", "7", "--timeout", "5m").timeoutMillis);
    }

    @Test
    public void aStartThatTracksTheHeapSamplesItUnlessToldOtherwise() {
        String[][] cases = {
            // command line..., the heap sampling asked for ("-": none said)
            {"profile", "1", "--options", "2,10,1", "512k"},
            {"start", "1", "--options=3,10,0", "512k"},
            {"run", "--", "java", "Main", "512k"},
            {"profile", "1", "--options", "2,10,1", "--heap-sampling", "0", "0"},
            {"start", "1", "--options", "2,10,1", "--heap-sampling=64k", "64k"},
            {"profile", "1", "-"},
            {"run", "--options", "5,10,1", "--", "java", "Main", "-"},
        };
        for (String[] c : cases) {
            Arguments arguments = Arguments.parse(Arrays.copyOf(c, c.length - 1));
            String expected = c[c.length - 1].equals("-") ? null : c[c.length - 1];
            assertEquals(Arrays.toString(c), expected, arguments.heapSamplingAsked());
        }
    }

    @Test
    public void onlyCollectAsksForACollection() {
        assertTrue(Arguments.parse("dump", "7", "--collect").collect);
        assertTrue(Arguments.parse("stop", "--collect", "7", "--out", "o").collect);
        assertTrue(Arguments.parse("profile", "7", "--collect", "--duration", "1s").collect);
        assertFalse(Arguments.parse("dump", "7").collect);
        assertFalse(Arguments.parse("profile", "7", "--options", "2,10,1").collect);
    }

    @Test
    public void runTakesThePlainWordsFromTheJavaWordOnAsTheProgram() {
        List<String> program = Arrays.asList("java", "-cp", "app.jar", "--out", "x", "--help", "Main");
        String[][] lines = {
            {"run", "--out", "o", "--"},
            {"run", "--out", "o"},
            {"run", "--out=o", "--"},
        };
        for (String[] line : lines) {
            String[] words = Arrays.copyOf(line, line.length + program.size());
            for (int i = 0; i < program.size(); i++) words[line.length + i] = program.get(i);
            Arguments run = Arguments.parse(words);
            assertEquals(Arrays.toString(line), program, run.program);
            assertEquals("o", run.out);
            assertNull(run.help);
        }
    }

    @Test
    public void helpIsAskedForAnywhereBeforeTheProgram() {
        String[][] cases = {
            {"", "--help"},
            {"", "-h"},
            {"", "help"},
            {"profile", "help", "profile"},
            {"profile", "profile", "--help"},
            {"profile", "profile", "not-a-pid", "--duration", "x", "-h"},
            {"run", "run", "--options", "1,0,1", "--help", "--", "java"},
        };
        for (String[] c : cases) {
            assertEquals(Arrays.toString(c), c[0], Arguments.parse(Arrays.copyOfRange(c, 1, c.length)).help);
        }
        assertEquals(Usage.COMMANDS.keySet(), Arguments.COMMANDS.keySet());
    }

    @Test
    public void aBadCommandLineIsOneLineThatNamesWhatIsWrong() {
        String[][] cases = {
            {"no command given (quarnel --help lists the commands)"},
            {"unknown command x", "x"},
            {"unknown command x", "help", "x"},
            {"profile does not take --duratoin", "profile", "1", "--duratoin", "3s"},
            {"status does not take --out", "status", "1", "--out", "o"},
            {"dump does not take --options", "dump", "1", "--options=0,10,1"},
            {"profile does not take -5", "profile", "-5"},
            {"--duration needs a value", "profile", "1", "--duration"},
            {"profile needs the pid of a JVM", "profile", "--duration", "3s"},
            {"status needs the pid of a JVM", "status"},
            {"abc is not a process id", "status", "abc"},
            {"0 is not a process id", "status", "0"},
            {"99999999999 is not a process id", "status", "99999999999"},
            {"unexpected argument 2", "stop", "1", "2"},
            {"unexpected argument x", "list", "x"},
            {"profile takes no program after --", "profile", "1", "--", "java"},
            {"report needs the folder of a profile", "report"},
            {"run needs the program, as: quarnel run -- java -jar app.jar", "run", "--out", "o", "--"},
            {"bad --duration 3x: give 500ms, 30s, 2m or a number of seconds", "profile", "1", "--duration", "3x"},
            {"bad --duration 0s: it must be longer than nothing", "profile", "1", "--duration=0s"},
            {"bad --options 9,10,1: the mask is 0 to 7 (1 classes, 2 heap, 4 monitor waits, added up)",
                "start", "1", "--options", "9,10,1"},
            {"bad --interval 1500ms: give a whole number of seconds (0 for none)",
                "start", "1", "--interval", "1500ms"},
            {"bad --out: give a folder", "dump", "1", "--out="},
            {"bad --timeout 0: it must be longer than nothing", "stop", "1", "--timeout", "0"},
            {"bad --timeout soon: give 500ms, 30s, 2m or a number of seconds", "start", "1", "--timeout=soon"},
            {"--collect takes no value", "dump", "1", "--collect=yes"},
            {"start does not take --collect", "start", "1", "--collect"},
            {"run does not take --collect", "run", "--collect", "--", "java"},
        };
        for (String[] c : cases) {
            try {
                Arguments.parse(Arrays.copyOfRange(c, 1, c.length));
                fail("accepted " + Arrays.toString(c));
            } catch (Failure failure) {
                assertEquals(c[0], failure.getMessage());
            }
        }
    }
}
