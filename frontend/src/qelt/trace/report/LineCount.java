package qelt.trace.report;

/** Samples in which a method was the innermost frame at one source line. */
final class LineCount {
    final int line;
    final long samples;

    LineCount(int line, long samples) {
        this.line = line;
        this.samples = samples;
    }
}
