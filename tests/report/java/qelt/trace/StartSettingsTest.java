package qelt.trace;

import static org.junit.Assert.assertEquals;

import java.io.File;
import java.util.Arrays;
import java.util.List;
import java.util.Properties;
import org.junit.Test;

public class StartSettingsTest {
    private static Properties properties(String... pairs) {
        Properties properties = new Properties();
        for (int i = 0; i + 1 < pairs.length; i += 2) properties.setProperty("qelt.trace." + pairs[i], pairs[i + 1]);
        return properties;
    }

    @Test
    public void theStartsSettingsOverrideTheSystemPropertiesKeyByKey() {
        Properties all = properties("out", "/props", "interval", "7", "keep", "3", "service", "from-props");
        Object[][] cases = {
            // settings, properties, out, interval ms, keep, service
            {"", new Properties(), StartSettings.DEFAULT_OUT, 0L, 60, null},
            {null, all, "/props", 7000L, 3, "from-props"},
            {"", all, "/props", 7000L, 3, "from-props"},
            {"out=/given,interval=2", all, "/given", 2000L, 3, "from-props"},
            {" keep = 5 ,, service=api ", all, "/props", 7000L, 5, "api"},
            {"interval=0,out=relative/dir", all, "relative/dir", 0L, 3, "from-props"},
        };
        for (Object[] c : cases) {
            StartSettings settings = new StartSettings((String) c[0], (Properties) c[1]);
            List<Object> read = Arrays.asList(settings.out(), settings.intervalMillis(), settings.keep(),
                    settings.service());
            assertEquals(c[0] + " over " + c[1], Arrays.asList(new File((String) c[2]), c[3], c[4], c[5]), read);
        }
    }

    @Test
    public void eachBadValueIsToldOnceWithTheDefaultUsed() throws Exception {
        StartSettings settings = new StartSettings("interval=soon,keep=0,out=,service=",
                properties("interval", "1"));
        List<String> told = StandardError.linesDuring(() -> {
            for (int i = 0; i < 2; i++) {
                assertEquals(0L, settings.intervalMillis());
                assertEquals(60, settings.keep());
                assertEquals(new File("quarnel-out"), settings.out());
                assertEquals(null, settings.service());
            }
        });
        assertEquals(Arrays.asList(
                "Quarnel: interval=soon is not a whole number of seconds; 0 (no snapshots) is used",
                "Quarnel: keep=0 is not a number of snapshots of 1 or more; 60 is used",
                "Quarnel: out= names no folder; quarnel-out is used",
                "Quarnel: service= names no service; the program's name is used"), told);
    }

    @Test
    public void theModeIsOctalOverThePropertyAndABadOneIsToldWithTheDefault() throws Exception {
        assertEquals("600", new StartSettings("", new Properties()).mode().toString());
        assertEquals("640", new StartSettings("", properties("mode", "640")).mode().toString());
        assertEquals("644", new StartSettings("mode=644", properties("mode", "640")).mode().toString());
        StartSettings bad = new StartSettings("", properties("mode", "755"));
        List<String> told = StandardError.linesDuring(() -> assertEquals("600", bad.mode().toString()));
        assertEquals(Arrays.asList("Quarnel: qelt.trace.mode=755 is not an octal mode of the reports with the "
                + "owner's read and write, such as 600, 640 or 644; 600 is used"), told);
    }

    @Test
    public void aFieldThatIsNoSettingIsToldWhenTheSettingsAreRead() throws Exception {
        List<String> told = StandardError.linesDuring(() -> new StartSettings("colour=blue,verbose,keep=4",
                new Properties()));
        String keys = "is ignored: settings are key=value, the keys out, interval, keep, service and mode";
        assertEquals(Arrays.asList("Quarnel: the setting \"colour=blue\" " + keys,
                "Quarnel: the setting \"verbose\" " + keys), told);
    }

    @Test
    public void aBadPropertyIsNamedAsThePropertyAndReadAsTheDefault() throws Exception {
        StartSettings settings = new StartSettings("", properties("interval", "-5", "keep", "many"));
        List<String> told = StandardError.linesDuring(settings::check);
        assertEquals(Arrays.asList(
                "Quarnel: qelt.trace.interval=-5 is not a whole number of seconds; 0 (no snapshots) is used",
                "Quarnel: qelt.trace.keep=many is not a number of snapshots of 1 or more; 60 is used"), told);
    }
}
