import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.zip.CRC32;

/**
 * Fixed work inside the JVM's intrinsic stubs: one thread hashing a 64 KiB
 * buffer with SHA-256, one taking the CRC32 of a 16 MiB array, one copying
 * 4 MiB arrays with System.arraycopy, beside one thread of plain Java.
 * StubHeavy [scale, 1 by default].
 */
public final class StubHeavy {
    static volatile long sink;

    public static void main(String[] args) throws Exception {
        double scale = args.length > 0 ? Double.parseDouble(args[0]) : 1;
        MessageDigest.getInstance("SHA-256"); // the provider is looked up before the clock starts
        long start = System.nanoTime();
        Thread[] busy = {
            ThreadCpu.start("busy-sha256", () -> sink += sha256((int) (70_000 * scale))),
            ThreadCpu.start("busy-crc32", () -> sink += crc32((int) (8_000 * scale))),
            ThreadCpu.start("busy-arraycopy", () -> sink += arraycopy((int) (14_000 * scale))),
            ThreadCpu.start("busy-plain", () -> sink += CpuBound.spin((long) (2_000_000_000L * scale))),
        };
        ThreadCpu.joinAndPrint(busy);
        System.out.printf("busy s %.3f%n", (System.nanoTime() - start) / 1e9);
    }

    static long sha256(int rounds) {
        byte[] buffer = filled(64 * 1024);
        try {
            MessageDigest digest = MessageDigest.getInstance("SHA-256");
            long x = 0;
            for (int i = 0; i < rounds; i++) {
                digest.update(buffer);
                x += digest.digest()[0];
            }
            return x;
        } catch (NoSuchAlgorithmException e) {
            throw new IllegalStateException(e);
        }
    }

    static long crc32(int rounds) {
        byte[] array = filled(16 * 1024 * 1024);
        CRC32 crc = new CRC32();
        long x = 0;
        for (int i = 0; i < rounds; i++) {
            crc.reset();
            crc.update(array, 0, array.length);
            x += crc.getValue();
        }
        return x;
    }

    static long arraycopy(int rounds) {
        long[] from = new long[512 * 1024];
        long[] to = new long[from.length];
        for (int i = 0; i < from.length; i++) from[i] = i * 31L;
        long x = 0;
        for (int i = 0; i < rounds; i++) {
            System.arraycopy(from, 0, to, 0, from.length);
            System.arraycopy(to, 0, from, 0, to.length);
            x += from[i & 1023];
        }
        return x;
    }

    static byte[] filled(int size) {
        byte[] bytes = new byte[size];
        for (int i = 0; i < size; i++) bytes[i] = (byte) (i * 131);
        return bytes;
    }
}
