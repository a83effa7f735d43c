import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

/**
 * A million live objects of four types from five sites. With the agent on,
 * it then times what the front end does at shut-down over such a table:
 * the heap histogram and the allocation-site trees of its first 20 types,
 * through the front end's own natives, after the dead have been reported.
 */
public final class LiveMillion {
    static final class Small {
        final int value;
        Small(int value) { this.value = value; }
    }

    static final class Pair {
        final Object left, right;
        Pair(Object left, Object right) { this.left = left; this.right = right; }
    }

    static final List<Object> kept = new ArrayList<>(1_000_000);

    public static void main(String[] args) throws Exception {
        for (int i = 0; i < 300_000; i++) kept.add(new Small(i));
        for (int i = 0; i < 200_000; i++) kept.add(smallFromAnotherSite(i));
        for (int i = 0; i < 200_000; i++) kept.add(new Pair(null, null));
        for (int i = 0; i < 200_000; i++) kept.add(new int[1]);
        for (int i = 0; i < 100_000; i++) kept.add(new long[2]);
        System.out.println("live " + kept.size());
        timeReports();
    }

    static Small smallFromAnotherSite(int i) { return new Small(-i); }

    static void timeReports() throws Exception {
        Class<?> trace;
        try {
            trace = Class.forName("qelt.trace.Trace");
        } catch (ClassNotFoundException noAgent) {
            return;
        }
        Method heapInfo = trace.getDeclaredMethod("getHeapInfo", long.class);
        Method sites = trace.getDeclaredMethod("getAllocationSites", byte[].class);
        heapInfo.setAccessible(true);
        sites.setAccessible(true);
        System.gc();
        Thread.sleep(2500); // the JVM reports the dead late
        long start = System.nanoTime();
        byte[] histogram = (byte[]) heapInfo.invoke(null, 0L);
        long histogramDone = System.nanoTime();
        String[] lines = new String(histogram, StandardCharsets.ISO_8859_1).split("\n");
        int types = 0;
        for (int i = 0; i < lines.length && types < 20; i++) {
            if (lines[i].isEmpty()) continue;
            String type = lines[i].substring(0, lines[i].indexOf(' '));
            sites.invoke(null, (Object) type.getBytes(StandardCharsets.ISO_8859_1));
            types++;
        }
        long end = System.nanoTime();
        System.out.printf("reports ms %.1f histogram ms %.1f types %d%n", (end - start) / 1e6,
                (histogramDone - start) / 1e6, types);
    }
}
