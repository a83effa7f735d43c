package qelt.e2e;

import java.util.ArrayList;
import java.util.List;

/** Collects the failed checks of one scenario. */
final class Check {
    private final List<String> failures = new ArrayList<>();

    void that(boolean condition, String what) {
        if (!condition) failures.add(what);
    }

    void equal(Object expected, Object actual, String what) {
        if (!expected.equals(actual)) failures.add(what + ": expected " + expected + ", got " + actual);
    }

    void fail(String what) {
        failures.add(what);
    }

    void addAll(List<String> more) {
        failures.addAll(more);
    }

    boolean passed() {
        return failures.isEmpty();
    }

    List<String> failures() {
        return failures;
    }
}
