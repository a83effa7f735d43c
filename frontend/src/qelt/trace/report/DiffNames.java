package qelt.trace.report;

import java.util.regex.Pattern;

/**
 * The name two runs share for a method or type: the name less the address
 * the JVM gives a hidden class ("app.Main$$Lambda$14.0x00007f3a10001800.run"
 * is "app.Main$$Lambda$14.run"), which differs from run to run, so that the
 * frames of a lambda are one frame in both runs. Where the JVM numbers its
 * lambdas no more (later JDKs), the lambdas of one class share one name.
 */
final class DiffNames {
    private DiffNames() {}

    private static final Pattern HIDDEN_CLASS_ADDRESS = Pattern.compile("\\.0x[0-9a-fA-F]+(?=[.(\\[]|$)");

    static String key(String name) {
        return name.indexOf(".0x") < 0 ? name : HIDDEN_CLASS_ADDRESS.matcher(name).replaceAll("");
    }
}
