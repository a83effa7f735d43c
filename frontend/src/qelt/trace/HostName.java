package qelt.trace;

import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.net.InetAddress;
import java.nio.charset.StandardCharsets;

/**
 * The host's name for the labels of the pprof samples: the kernel's, else
 * $HOSTNAME, and only where neither is there, InetAddress's, which may wait
 * on name lookups. Found once.
 */
final class HostName {
    private HostName() {}

    private static String name;

    static synchronized String get() {
        if (name == null) name = find();
        return name;
    }

    private static String find() {
        String kernel = firstLine("/proc/sys/kernel/hostname");
        if (kernel != null && !kernel.isEmpty()) return kernel;
        String variable = System.getenv("HOSTNAME");
        if (variable != null && !variable.trim().isEmpty()) return variable.trim();
        try {
            return InetAddress.getLocalHost().getHostName();
        } catch (IOException | RuntimeException unknown) {
            return "unknown";
        }
    }

    private static String firstLine(String path) {
        try (InputStream in = new FileInputStream(path)) {
            byte[] bytes = new byte[256];
            int length = 0;
            for (int n; length < bytes.length && (n = in.read(bytes, length, bytes.length - length)) > 0; ) length += n;
            String text = new String(bytes, 0, length, StandardCharsets.UTF_8);
            int end = text.indexOf('\n');
            return (end < 0 ? text : text.substring(0, end)).trim();
        } catch (IOException | SecurityException notLinux) {
            return null;
        }
    }
}
