package qelt.trace.cli;

import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import qelt.trace.report.FileMode;

/**
 * The client's command line, "quarnel COMMAND [--name value | --name=value]...
 * [PID | FOLDER | -- java ...]", checked whole: a bad word is a Failure that
 * names it, before anything is sent anywhere.
 */
final class Arguments {
    /** Each command and the options it takes. */
    static final Map<String, List<String>> COMMANDS = Map.of(
        "list", List.of(),
        "profile", List.of("--duration", "--options", "--out", "--interval", "--heap-sampling", "--collect", "--mode",
            "--timeout"),
        "start", List.of("--options", "--out", "--interval", "--heap-sampling", "--mode", "--timeout"),
        "dump", List.of("--out", "--collect", "--timeout"),
        "stop", List.of("--out", "--collect", "--timeout"),
        "status", List.of("--timeout"),
        "run", List.of("--options", "--out", "--interval", "--heap-sampling", "--mode"),
        "report", List.of("--mode"),
        "diff", List.of("--out"));
    private static final List<String> WITH_PID = List.of("profile", "start", "dump", "stop", "status");
    /** The options that take no value. */
    private static final List<String> FLAGS = List.of("--collect");
    /** The heap sampling of a start whose options track the heap, unless --heap-sampling says otherwise. */
    static final String DEFAULT_HEAP_SAMPLING = "512k";

    final String command;
    /** The command whose help is asked for ("" for the client's), or null when none is. */
    String help;
    long pid = -1;
    long durationMillis = 30_000;
    ProfileOptions options;
    String out;
    Long intervalSeconds;
    /** The mean bytes between sampled allocations as given ("512k", "0" for every allocation), or null. */
    String heapSampling;
    /** Whether the end of the command collects the heap before it is counted (--collect). */
    boolean collect;
    /** The mode of the reports and folders made (--mode), or null for the default, 600 and 700. */
    FileMode mode;
    /** How long the command waits for the JVM (--timeout), or null for its default. */
    Long timeoutMillis;
    List<String> program = Collections.emptyList();
    String folder;
    /** diff's second folder, the after-run (folder is the before-run). */
    String afterFolder;

    private Arguments(String command) {
        this.command = command;
        this.options = command.equals("run") ? new ProfileOptions(7, 10, 1) : new ProfileOptions(0, 10, 1);
    }

    static Arguments parse(String... words) {
        if (words.length == 0) throw new Failure("no command given (quarnel --help lists the commands)");
        String first = words[0];
        if (isHelp(first) || first.equals("help")) return helpOf(words.length > 1 ? words[1] : "");
        if (!COMMANDS.containsKey(first)) throw new Failure("unknown command " + first);
        if (asksForHelp(first, words)) return helpOf(first);
        Arguments arguments = new Arguments(first);
        arguments.read(Arrays.copyOfRange(words, 1, words.length));
        arguments.checkComplete();
        return arguments;
    }

    /**
     * The heap sampling a start asks for: as given, else, where the options
     * track the heap, the default, cheap enough for a service; null when
     * there is nothing to say.
     */
    String heapSamplingAsked() {
        if (heapSampling != null) return heapSampling;
        return options.tracksHeap() ? DEFAULT_HEAP_SAMPLING : null;
    }

    private static Arguments helpOf(String command) {
        if (!command.isEmpty() && !COMMANDS.containsKey(command)) throw new Failure("unknown command " + command);
        Arguments arguments = new Arguments(command.isEmpty() ? "help" : command);
        arguments.help = command;
        return arguments;
    }

    /** --help among the client's own words: for run, those before its program. */
    private static boolean asksForHelp(String command, String[] words) {
        for (int i = 1; i < words.length; i++) {
            if (isHelp(words[i])) return true;
            boolean programStarts = words[i].equals("--") || !words[i].startsWith("-");
            if (command.equals("run") && programStarts && !isValueOf(words, i)) return false;
        }
        return false;
    }

    private static boolean isValueOf(String[] words, int i) {
        return i > 1 && words[i - 1].startsWith("--") && !words[i - 1].contains("=") && !words[i - 1].equals("--");
    }

    private static boolean isHelp(String word) {
        return word.equals("--help") || word.equals("-h");
    }

    private void read(String[] words) {
        for (int i = 0; i < words.length; i++) {
            String word = words[i];
            if (word.equals("--") || (command.equals("run") && !word.startsWith("-"))) {
                int from = word.equals("--") ? i + 1 : i;
                program = Arrays.asList(Arrays.copyOfRange(words, from, words.length));
                if (!command.equals("run")) throw new Failure(command + " takes no program after --");
                return;
            }
            if (word.startsWith("-") && !word.equals("-")) {
                int equals = word.indexOf('=');
                String name = equals < 0 ? word : word.substring(0, equals);
                if (!COMMANDS.get(command).contains(name)) throw new Failure(command + " does not take " + name);
                if (FLAGS.contains(name)) {
                    if (equals >= 0) throw new Failure(name + " takes no value");
                    collect = true;
                    continue;
                }
                if (equals < 0 && i + 1 == words.length) throw new Failure(name + " needs a value");
                set(name, equals < 0 ? words[++i] : word.substring(equals + 1));
            } else {
                positional(word);
            }
        }
    }

    private void set(String name, String value) {
        switch (name) {
            case "--duration":
                durationMillis = OptionValues.duration(value);
                break;
            case "--options":
                options = ProfileOptions.parse(value);
                break;
            case "--out":
                out = OptionValues.folder(value);
                break;
            case "--heap-sampling":
                heapSampling = OptionValues.heapSampling(value);
                break;
            case "--mode":
                mode = OptionValues.mode(value);
                break;
            case "--timeout":
                timeoutMillis = OptionValues.timeout(value);
                break;
            default:
                intervalSeconds = OptionValues.interval(value);
                break;
        }
    }

    private void positional(String word) {
        if (WITH_PID.contains(command) && pid < 0) {
            pid = OptionValues.pid(word);
        } else if ((command.equals("report") || command.equals("diff")) && folder == null) {
            folder = word;
        } else if (command.equals("diff") && afterFolder == null) {
            afterFolder = word;
        } else {
            throw new Failure("unexpected argument " + word);
        }
    }

    private void checkComplete() {
        if (WITH_PID.contains(command) && pid < 0) throw new Failure(command + " needs the pid of a JVM");
        if (command.equals("report") && folder == null) throw new Failure("report needs the folder of a profile");
        if (command.equals("diff") && afterFolder == null) {
            throw new Failure("diff needs two report folders, before and after");
        }
        if (command.equals("run") && program.isEmpty()) {
            throw new Failure("run needs the program, as: quarnel run -- java -jar app.jar");
        }
    }
}
