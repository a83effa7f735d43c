package qelt.trace;

import static org.junit.Assert.assertEquals;

import java.io.File;
import java.io.FileInputStream;
import java.io.InputStream;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.Properties;
import org.junit.Test;

public class PropertiesTextTest {
    @Test
    public void whatIsWrittenLoadsBackUnchanged() throws Exception {
        Map<String, String> written = new LinkedHashMap<>();
        written.put("program", "qelt.examples.Shares");
        written.put("arguments", " leading blank, trailing blank ");
        written.put("key with = : # ! and blanks", "a=b:c#d!e\\f");
        written.put("controls", "tab\tline\nreturn\rfeed\f");
        written.put("unicode", "größe µs \u2014 \uD83D\uDE00");
        written.put("empty", "");
        File file = File.createTempFile("run", ".properties");
        file.deleteOnExit();
        PropertiesText.write(file, "comment with \u00e9 and\nnew line", written);

        Properties loaded = new Properties();
        try (InputStream in = new FileInputStream(file)) {
            loaded.load(in);
        }
        assertEquals(written.size(), loaded.size());
        for (Map.Entry<String, String> entry : written.entrySet())
            assertEquals(entry.getKey(), entry.getValue(), loaded.getProperty(entry.getKey()));
    }
}
