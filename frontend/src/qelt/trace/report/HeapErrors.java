package qelt.trace.report;

import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * heap-errors.txt, written beside heap.txt when the heap was sampled: a line
 * "name samples countVariance bytesVariance" for each type of heap.txt
 * (SampleError). A folder without it (every allocation tracked, or an older
 * folder) shows its numbers as they are.
 */
public final class HeapErrors {
    private HeapErrors() {}

    public static final String FILE = "heap-errors.txt";

    /** The errors by type name; a line of another form is passed over. */
    static Map<String, SampleError> parse(String text) {
        Map<String, SampleError> errors = new HashMap<>();
        if (text == null) return errors;
        List<String> lines = TextLines.of(text);
        for (String line : lines) {
            FieldCutter fields = new FieldCutter(line, ' ');
            SampleError error = SampleError.cut(fields);
            if (error != null) errors.put(LineNames.decode(fields.middle()), error);
        }
        return errors;
    }
}
