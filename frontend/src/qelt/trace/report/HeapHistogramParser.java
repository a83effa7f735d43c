package qelt.trace.report;

import java.util.ArrayList;
import java.util.List;

/**
 * Reads the heap histogram (heap.txt): lines "name objects bytes", largest
 * first. A type name may hold blanks, so the two numbers are cut from the
 * end; a line without them is passed over. Names are read as LineNames
 * writes them.
 */
final class HeapHistogramParser {
    private HeapHistogramParser() {}

    static List<HeapType> parse(String text) {
        List<HeapType> types = new ArrayList<>();
        for (String line : TextLines.of(text)) {
            FieldCutter fields = new FieldCutter(line, ' ');
            Long bytes = FieldCutter.number(fields.last());
            Long objects = FieldCutter.number(fields.last());
            if (bytes != null && objects != null) {
                types.add(new HeapType(LineNames.decode(fields.middle()), objects.longValue(), bytes.longValue()));
            }
        }
        return types;
    }
}
