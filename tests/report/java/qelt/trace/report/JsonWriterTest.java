package qelt.trace.report;

import static org.junit.Assert.assertEquals;

import org.junit.Test;

public class JsonWriterTest {
    private static String json(String text) {
        StringBuilder out = new StringBuilder();
        new JsonWriter(out).value(text);
        return out.toString();
    }

    @Test
    public void stringsCannotBreakOutOfTheirScriptElement() {
        String[][] cases = {
            {"plain", "\"plain\""},
            {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
            {"</script><script>x()</script>", "\"\\u003c/script\\u003e\\u003cscript\\u003ex()\\u003c/script\\u003e\""},
            {"a & b <!--", "\"a \\u0026 b \\u003c!--\""},
            {"line\nend\u0000\u001f\u007f", "\"line\\u000aend\\u0000\\u001f\\u007f\""},
            {"\u2028\u2029", "\"\\u2028\\u2029\""},
            {"caf\u00e9", "\"caf\u00e9\""},
        };
        for (String[] c : cases) assertEquals(c[0], c[1], json(c[0]));
    }

    @Test
    public void commasFallBetweenMembersAndElements() {
        StringBuilder out = new StringBuilder();
        JsonWriter json = new JsonWriter(out);
        json.beginObject().member("a", 1).name("b").beginArray().value(2).beginArray().endArray()
                .value((String) null).endArray().member("c", "d").name("e").beginObject().endObject().endObject();
        assertEquals("{\"a\":1,\"b\":[2,[],null],\"c\":\"d\",\"e\":{}}", out.toString());
    }
}
