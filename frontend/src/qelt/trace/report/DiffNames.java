package qelt.trace.report;

import java.util.regex.Pattern;

/**
 * The name two runs share for a method or type: the name less the address
 * the JVM gives a hidden class and the number it gives a lambda's class
 * ("app.Main$$Lambda$14.0x00007f3a10001800.run" is "app.Main$$Lambda.run"),
 * which differ from run to run (the numbers follow the order classes were
 * loaded in), so that the frames of a lambda are one frame in both runs.
 * The lambdas of one class share one name, as later JDKs, which number
 * them no more, name them anyway.
 */
final class DiffNames {
    private DiffNames() {}

    private static final Pattern HIDDEN_CLASS_ADDRESS = Pattern.compile("\\.0x[0-9a-fA-F]+(?=[.(\\[]|$)");
    private static final Pattern LAMBDA_NUMBER = Pattern.compile("(\\$\\$Lambda)\\$\\d+");

    static String key(String name) {
        if (name.indexOf(".0x") < 0 && name.indexOf("$$Lambda$") < 0) return name;
        String unaddressed = HIDDEN_CLASS_ADDRESS.matcher(name).replaceAll("");
        return LAMBDA_NUMBER.matcher(unaddressed).replaceAll("$1");
    }
}
