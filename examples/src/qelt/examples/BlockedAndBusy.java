package qelt.examples;

import java.io.IOException;
import java.io.InputStream;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.net.InetAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.util.concurrent.locks.LockSupport;

/**
 * Threads blocked in native code (a socket accept, a socket read) beside a
 * spinning thread and one that computes for 0.3 ms and parks for 1 ms, as a
 * server's threads do. At the end each busy thread prints its own CPU time:
 * "cpu-ms NAME MS".
 *
 * <p>Usage: BlockedAndBusy [milliseconds, default 4000]
 */
public final class BlockedAndBusy {
    private BlockedAndBusy() {}

    static volatile long sink;

    public static void main(String[] args) throws Exception {
        long millis = args.length > 0 ? Long.parseLong(args[0]) : 4000;
        long deadline = System.nanoTime() + millis * 1_000_000L;
        try (ServerSocket server = new ServerSocket(0, 1, InetAddress.getLoopbackAddress());
                Socket client = new Socket(server.getInetAddress(), server.getLocalPort())) {
            startDaemon("acceptor", () -> acceptForever(server));
            startDaemon("reader", () -> readForever(client));
            Thread spinner = new Thread(() -> { spin(deadline); report("spinner"); }, "spinner");
            Thread bursty = new Thread(() -> { bursts(deadline); report("bursty"); }, "bursty");
            spinner.start();
            bursty.start();
            spinner.join();
            bursty.join();
        }
    }

    static void startDaemon(String name, Runnable body) {
        Thread thread = new Thread(body, name);
        thread.setDaemon(true);
        thread.start();
    }

    static void report(String name) {
        ThreadMXBean threads = ManagementFactory.getThreadMXBean();
        System.out.println("cpu-ms " + name + " " + threads.getCurrentThreadCpuTime() / 1_000_000);
    }

    static void acceptForever(ServerSocket server) {
        try {
            while (true) server.accept(); // the one client connects at once; then it waits
        } catch (IOException closed) {
            // the server closed at the end
        }
    }

    static void readForever(Socket socket) {
        try (InputStream in = socket.getInputStream()) {
            while (in.read() >= 0) { } // nothing is ever sent
        } catch (IOException closed) {
            // closed at the end
        }
    }

    static void spin(long deadline) {
        long x = 1;
        while (System.nanoTime() < deadline) {
            for (int i = 0; i < 10_000; i++) x = x * 31 + i;
            sink += x;
        }
    }

    static void bursts(long deadline) {
        ThreadMXBean threads = ManagementFactory.getThreadMXBean();
        while (System.nanoTime() < deadline) {
            long start = threads.getCurrentThreadCpuTime();
            long x = 1;
            while (threads.getCurrentThreadCpuTime() - start < 300_000) {
                for (int i = 0; i < 1000; i++) x = x * 31 + i;
            }
            sink += x;
            LockSupport.parkNanos(1_000_000);
        }
    }
}
