package qelt.e2e;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.net.InetSocketAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.net.URL;
import java.net.URLConnection;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;

/**
 * A servlet container (Debian's tomcat10) under 2,10,1 answers 20,000 JSP
 * requests from ab, then idles: every request is answered, the request
 * threads are sampled, the acceptor and the poller, blocked in accept and
 * epoll_wait (which JVMTI calls runnable) while idle, are charged only for
 * the CPU they really use, and every type of heap.txt has its sites. Beside
 * them a CPU-heavy JSP (arithmetic and SHA-256, whose time goes to the JVM's
 * intrinsic stubs) measures the CPU its work takes by its thread's clock:
 * its share of the request threads' samples is its share of their CPU.
 */
final class ServletContainer {
    private ServletContainer() {}

    static final String HOME = "/usr/share/tomcat10", CONF = "/etc/tomcat10", AB = "/usr/bin/ab";
    private static final int REQUESTS = 20_000, HEAVY_REQUESTS = 2_000;
    private static final String HEAVY_WORK = "org.apache.jsp.heavy_jsp.heavyWork(";
    private static final double MAX_SHARE_POINTS = 2.0;
    private static final Pattern HEAVY_CPU = Pattern.compile("heavy-cpu-ns (\\d+)\\s+exec-cpu-ns (\\d+)");
    private static final long START_SECONDS = 90, WARM_UP_SECONDS = 90, LOAD_SECONDS = 90, IDLE_MILLIS = 2000,
            STOP_SECONDS = 60;
    private static final int SIGTERM_STATUS = 128 + 15;
    private static final String AB_TIMEOUT = "apr_pollset_poll: The timeout specified has expired";
    private static final String ACCEPT = "sun.nio.ch.Net.accept(", EPOLL = "sun.nio.ch.EPoll.wait(",
            PARK = "jdk.internal.misc.Unsafe.park(";
    private static final Pattern COMPLETE = Pattern.compile("Complete requests:\\s+(\\d+)");
    private static final Pattern FAILED = Pattern.compile("Failed requests:\\s+(\\d+)");

    static void run(Setup setup, Check check) throws Exception {
        for (String needed : new String[] {HOME + "/bin/catalina.sh", CONF + "/server.xml", AB}) {
            if (!new File(needed).exists()) {
                check.fail("no " + needed + ": install Debian's tomcat10 and apache2-utils (.ci/run does)");
                return;
            }
        }
        File work = setup.work.getAbsoluteFile();
        Files.createDirectories(work.toPath());
        Cleanup.empty(work);
        int port = freePort(), shutdownPort = freePort();
        File base = makeBase(new File(work, "base"), port, shutdownPort);
        File reports = new File(work, "reports");
        Process tomcat = start(setup, base, reports, work);
        String cpuOfRequests = "";
        try {
            if (!answers(port, tomcat)) {
                check.fail("tomcat did not answer on port " + port + ": " + tail(new File(work, "catalina.out")));
                return;
            }
            if (!warmedUp(check, port, tomcat, work)) return;
            load(check, port, work, tomcat);
            cpuOfRequests = fetch(port, "/stats.jsp");
            Thread.sleep(IDLE_MILLIS);
            stop(setup, check, tomcat, base, work);
        } finally {
            if (tomcat.isAlive()) tomcat.destroyForcibly().waitFor();
        }
        if (!new File(reports, "cpu.txt").isFile()) {
            check.fail("no reports written: " + tail(new File(work, "catalina.out")));
            return;
        }
        String cpuText = JvmRun.read(new File(reports, "cpu.txt"));
        checkSamples(check, cpuText);
        checkHeavyShare(check, cpuText, cpuOfRequests);
        for (String line : tail(new File(work, "catalina.out")).split("\n"))
            if (line.startsWith("Quarnel host:")) System.out.println(line);
        checkSites(check, reports);
    }

    private static int freePort() throws IOException {
        try (ServerSocket socket = new ServerSocket(0, 1, java.net.InetAddress.getLoopbackAddress())) {
            return socket.getLocalPort();
        }
    }

    /** A private CATALINA_BASE: the package's conf/ with both ports changed, a static page and a JSP. */
    private static File makeBase(File base, int port, int shutdownPort) throws IOException {
        Path conf = new File(base, "conf").toPath();
        try (Stream<Path> files = Files.walk(new File(CONF).toPath())) {
            for (Path from : (Iterable<Path>) files::iterator) {
                Path to = conf.resolve(new File(CONF).toPath().relativize(from).toString());
                if (Files.isDirectory(from)) Files.createDirectories(to);
                else Files.copy(from, to);
            }
        }
        Path server = conf.resolve("server.xml");
        String xml = new String(Files.readAllBytes(server), StandardCharsets.UTF_8);
        String connector = "<Connector port=\"8080\" protocol=\"HTTP/1.1\"";
        String shutdown = "<Server port=\"-1\"";
        if (!xml.contains(connector) || !xml.contains(shutdown))
            throw new IOException("the package's server.xml has no HTTP connector on 8080 or no shut-down port");
        xml = xml.replace(connector, "<Connector port=\"" + port + "\" address=\"127.0.0.1\" protocol=\"HTTP/1.1\"")
                .replace(shutdown, "<Server port=\"" + shutdownPort + "\"");
        Files.write(server, xml.getBytes(StandardCharsets.UTF_8));
        for (String folder : new String[] {"logs", "temp", "work", "webapps/ROOT"})
            Files.createDirectories(new File(base, folder).toPath());
        write(new File(base, "webapps/ROOT/index.html"), "<html><body>hello</body></html>\n");
        write(new File(base, "webapps/ROOT/hello.jsp"), "<%@ page contentType=\"text/plain\" %>"
                + "<% StringBuilder text = new StringBuilder(); for (int i = 0; i < 100; i++) text.append(i); %>"
                + "hello <%= text.length() %>\n");
        write(new File(base, "webapps/ROOT/heavy.jsp"), "<%@ page contentType=\"text/plain\" %>"
                + "<%! static long heavyWork() throws Exception {"
                + "   java.security.MessageDigest sha = java.security.MessageDigest.getInstance(\"SHA-256\");"
                + "   byte[] block = new byte[16384]; long x = 1;"
                + "   for (int round = 0; round < 20; round++) { sha.update(block);"
                + "     for (int i = 0; i < 20000; i++) x = x * 6364136223846793005L + 1442695040888963407L; }"
                + "   return x + sha.digest()[0]; } %>"
                + "<% java.lang.management.ThreadMXBean clock = java.lang.management.ManagementFactory.getThreadMXBean();"
                + " long before = clock.getCurrentThreadCpuTime(); long result = heavyWork();"
                + " long used = clock.getCurrentThreadCpuTime() - before; java.util.concurrent.atomic.AtomicLong cpu;"
                + " synchronized (application) { cpu = (java.util.concurrent.atomic.AtomicLong) application.getAttribute(\"heavyCpu\");"
                + "   if (cpu == null) { cpu = new java.util.concurrent.atomic.AtomicLong(); application.setAttribute(\"heavyCpu\", cpu); } }"
                + " cpu.addAndGet(used); %>"
                + "heavy <%= result %>\n");
        // The request threads' CPU by their clocks, and the heavy JSP's part of it.
        write(new File(base, "webapps/ROOT/stats.jsp"), "<%@ page contentType=\"text/plain\" %>"
                + "<% java.lang.management.ThreadMXBean clock = java.lang.management.ManagementFactory.getThreadMXBean();"
                + " long exec = 0; for (java.lang.management.ThreadInfo info : clock.getThreadInfo(clock.getAllThreadIds())) {"
                + "   if (info != null && info.getThreadName().matches(\"http-nio-.*-exec-\\\\d+\")) {"
                + "     long ns = clock.getThreadCpuTime(info.getThreadId()); if (ns > 0) exec += ns; } }"
                + " Object heavy = application.getAttribute(\"heavyCpu\");"
                + " long work = heavy == null ? -1 : ((java.util.concurrent.atomic.AtomicLong) heavy).get(); %>"
                + "heavy-cpu-ns <%= work %> exec-cpu-ns <%= exec %>\n");
        return base;
    }

    private static void write(File file, String text) throws IOException {
        Files.write(file.toPath(), text.getBytes(StandardCharsets.UTF_8));
    }

    private static ProcessBuilder catalina(Setup setup, File base, File work, String command, String output) {
        ProcessBuilder builder = new ProcessBuilder(HOME + "/bin/catalina.sh", command).directory(work)
                .redirectErrorStream(true).redirectOutput(new File(work, output));
        Map<String, String> environment = builder.environment();
        environment.put("JAVA_HOME", new File(setup.java).getAbsoluteFile().getParentFile().getParent());
        environment.put("CATALINA_HOME", HOME);
        environment.put("CATALINA_BASE", base.getPath());
        environment.remove("JAVA_OPTS");
        environment.put("QUARNEL_HOST_STATS", "1");
        return builder;
    }

    /** catalina.sh run execs the JVM: the process is the JVM itself. */
    private static Process start(Setup setup, File base, File reports, File work) throws IOException {
        ProcessBuilder builder = catalina(setup, base, work, "run", "catalina.out");
        builder.environment().put("CATALINA_OPTS",
                "-Xmx1g -agentpath:" + setup.agent + "=2,10,1 -Dqelt.trace.out=" + reports.getPath());
        return builder.start();
    }

    /**
     * The static page answers: the web application is deployed. The port takes connections long before
     * (it is bound when the connector is made, and the deployment, scanning every jar under heap
     * tracking on a busy machine, took 20-47 s here), and a request sent then waits in the backlog.
     */
    private static boolean answers(int port, Process tomcat) throws InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(START_SECONDS);
        while (System.nanoTime() < deadline && tomcat.isAlive()) {
            try (Socket socket = new Socket()) {
                socket.connect(new InetSocketAddress("127.0.0.1", port), 1000);
                if (fetch(port, "/index.html", 5000).contains("<body>hello")) return true;
            } catch (IOException notYet) {
                // not bound yet
            }
            Thread.sleep(200);
        }
        return false;
    }

    /**
     * Each JSP once before the load: the first request of a JSP compiles it (the compiler's classes
     * loaded, its allocations tracked), which on a busy machine takes longer than ab waits for an
     * answer (30 s). A JSP that does not answer in WARM_UP_SECONDS is a hang, and its stacks are kept.
     */
    private static boolean warmedUp(Check check, int port, Process tomcat, File work) throws InterruptedException {
        for (String page : new String[] {"/hello.jsp", "/heavy.jsp"}) {
            String text = fetch(port, page, (int) TimeUnit.SECONDS.toMillis(WARM_UP_SECONDS));
            if (text.trim().startsWith(page.substring(1, page.indexOf('.')))) continue;
            String stacks = NativeStacks.save(tomcat.pid(), new File(work, "native-stacks-warm-up.txt"));
            check.fail("the first request of " + page + " got no answer (" + text + "; " + stacks + ")");
            return false;
        }
        return true;
    }

    /** The light JSP and the heavy one at once, each from an ab of its own. */
    private static void load(Check check, int port, File work, Process tomcat) throws Exception {
        File light = new File(work, "ab.txt"), heavy = new File(work, "ab-heavy.txt");
        Process lightLoad = ab(port, "/hello.jsp", REQUESTS, 16, light);
        Process heavyLoad = ab(port, "/heavy.jsp", HEAVY_REQUESTS, 4, heavy);
        boolean answered = awaitLoad(check, lightLoad, light, REQUESTS);
        answered &= awaitLoad(check, heavyLoad, heavy, HEAVY_REQUESTS);
        // A request that got no answer in ab's 30 s: the container's stacks as it stands.
        if (!answered && tomcat.isAlive())
            check.fail("requests timed out (" + NativeStacks.save(tomcat.pid(), new File(work, "native-stacks-load.txt"))
                    + ")");
    }

    private static Process ab(int port, String page, int requests, int concurrency, File output) throws IOException {
        return new ProcessBuilder(AB, "-q", "-n", Integer.toString(requests), "-c", Integer.toString(concurrency),
                "http://127.0.0.1:" + port + page).redirectErrorStream(true).redirectOutput(output).start();
    }

    /** False when ab did not finish or a request got no answer within its timeout. */
    private static boolean awaitLoad(Check check, Process ab, File output, int requests) throws Exception {
        if (!ab.waitFor(LOAD_SECONDS, TimeUnit.SECONDS)) {
            ab.destroyForcibly().waitFor();
            check.fail("ab did not finish within " + LOAD_SECONDS + " s");
            return false;
        }
        String text = JvmRun.read(output);
        Matcher complete = COMPLETE.matcher(text), failed = FAILED.matcher(text);
        check.that(complete.find() && Long.parseLong(complete.group(1)) == requests, "not every request done: " + text);
        check.that(failed.find() && failed.group(1).equals("0"), "failed requests: " + text);
        return !text.contains(AB_TIMEOUT);
    }

    /** A page's text, or the failure in words. */
    private static String fetch(int port, String page) {
        return fetch(port, page, (int) TimeUnit.SECONDS.toMillis(LOAD_SECONDS));
    }

    private static String fetch(int port, String page, int timeoutMillis) {
        try {
            URLConnection connection = new URL("http://127.0.0.1:" + port + page).openConnection();
            connection.setConnectTimeout(timeoutMillis);
            connection.setReadTimeout(timeoutMillis);
            try (InputStream in = connection.getInputStream()) {
                return new String(in.readAllBytes(), StandardCharsets.UTF_8);
            }
        } catch (IOException failed) {
            return "could not fetch " + page + ": " + failed;
        }
    }

    /**
     * catalina.sh stop, which says "Could not contact" (and ends with status 0) when the shutdown port
     * does not listen yet: it opens only once the start is done. The JVM is then stopped by SIGTERM,
     * which runs the same shutdown hooks, so that a stop lost that way is not taken for a hang.
     */
    private static void stop(Setup setup, Check check, Process tomcat, File base, File work) throws Exception {
        Process stop = catalina(setup, base, work, "stop", "stop.out").start();
        if (!stop.waitFor(STOP_SECONDS, TimeUnit.SECONDS)) stop.destroyForcibly().waitFor();
        boolean terminated = JvmRun.read(new File(work, "stop.out")).contains("Could not contact");
        if (terminated) {
            System.out.println("the shutdown port did not answer: tomcat is stopped by SIGTERM");
            tomcat.destroy();
        }
        if (!tomcat.waitFor(STOP_SECONDS, TimeUnit.SECONDS)) {
            String stacks = NativeStacks.save(tomcat.pid(), new File(work, "native-stacks.txt"));
            check.fail("tomcat did not stop within " + STOP_SECONDS + " s (" + stacks + ")");
            return;
        }
        check.that(!Crashes.hasCrashLog(work), "the JVM crashed: hs_err file in " + work);
        check.equal(terminated ? SIGTERM_STATUS : 0, tomcat.exitValue(), "tomcat's exit status");
    }

    /**
     * The idle acceptor and poller were once charged every cycle: accept, epoll_wait and park took a
     * third of the samples here, and over 70% under 0,10,1. Under this load they use a little CPU of
     * their own (about 2% of the samples); idle, none.
     */
    private static void checkSamples(Check check, String text) {
        CpuReport cpu = CpuReport.parse(text);
        check.addAll(cpu.problems);
        long requestSamples = 0;
        for (CpuReport.ThreadBlock thread : cpu.threads)
            if (thread.name.matches("http-nio-.*-exec-\\d+")) requestSamples += thread.countedSamples();
        check.that(requestSamples > 0, "no request thread (http-nio-...-exec-N) was sampled");
        long all = 0;
        for (CpuReport.Bill bill : cpu.allMethods.values()) all += bill.direct;
        long accept = direct(cpu, ACCEPT), epoll = direct(cpu, EPOLL), park = direct(cpu, PARK);
        String shares = String.format("of %d samples: accept %d, epoll_wait %d, park %d", all, accept, epoll, park);
        System.out.println(shares);
        check.that(all > 0, "no sample at all");
        check.that(accept * 100 <= all * 5 && epoll * 100 <= all * 5 && (accept + epoll + park) * 100 <= all * 10,
                "idle threads charged as CPU, " + shares);
    }

    /**
     * The heavy JSP's work, by the request threads' own clocks, against its samples among theirs: a
     * sample of a request thread in that work counts once, its innermost frame being the work or below.
     */
    private static void checkHeavyShare(Check check, String text, String stats) {
        Matcher measured = HEAVY_CPU.matcher(stats);
        if (!measured.find()) {
            check.fail("the request threads' CPU could not be read: " + stats);
            return;
        }
        double workCpu = Long.parseLong(measured.group(1)), execCpu = Long.parseLong(measured.group(2));
        CpuReport cpu = CpuReport.parse(text);
        long workSamples = 0, execSamples = 0;
        for (CpuReport.ThreadBlock thread : cpu.threads) {
            if (!thread.name.matches("http-nio-.*-exec-\\d+")) continue;
            execSamples += TruthTable.directSamples(thread, false);
            for (CpuReport.Bill bill : thread.bills.values())
                if (bill.method.startsWith(HEAVY_WORK)) workSamples += bill.count;
        }
        double cpuShare = execCpu > 0 ? 100 * workCpu / execCpu : 0;
        double sampleShare = execSamples > 0 ? 100.0 * workSamples / execSamples : 0;
        String figures = String.format("heavy JSP: %.1f%% of the request threads' CPU by their clocks (%.0f of %.0f ms),"
                + " %.1f%% of their samples (%d of %d)", cpuShare, workCpu / 1e6, execCpu / 1e6, sampleShare,
                workSamples, execSamples);
        System.out.println(figures);
        check.that(workCpu > 0 && execSamples > 0, "no heavy work measured or sampled: " + figures);
        check.that(Math.abs(sampleShare - cpuShare) <= MAX_SHARE_POINTS, figures + ", beyond "
                + MAX_SHARE_POINTS + " points");
    }

    private static long direct(CpuReport cpu, String prefix) {
        long direct = 0;
        for (CpuReport.Bill bill : cpu.allMethods.values())
            if (bill.method.startsWith(prefix)) direct += bill.direct;
        return direct;
    }

    /** The front end writes the sites of the largest types of heap.txt, up to this many. */
    private static final int SITE_FILES = 20;

    /** Each of the largest types in heap.txt has a site file, and none is empty. */
    private static void checkSites(Check check, File reports) throws IOException {
        HeapReport heap = HeapReport.parse(JvmRun.read(new File(reports, "heap.txt")));
        check.addAll(heap.problems);
        check.that(heap.types.size() >= SITE_FILES, "heap.txt lists only " + heap.types.size() + " types");
        List<String> missing = new ArrayList<>();
        List<String> largest = new ArrayList<>(heap.types.keySet());
        for (String type : largest.subList(0, Math.min(SITE_FILES, largest.size()))) {
            SiteReport sites = null;
            File file = new File(reports, "sites/" + type + ".txt");
            if (file.isFile()) sites = SiteReport.parse(JvmRun.read(file));
            if (sites == null || sites.root == null || sites.root.total == 0 || !sites.problems.isEmpty())
                missing.add(type);
        }
        check.that(missing.isEmpty(), "largest types of heap.txt without complete sites: " + missing
                + " (sites/ holds " + Arrays.toString(new File(reports, "sites").list()) + ")");
    }

    private static String tail(File file) throws IOException {
        if (!file.isFile()) return "(no " + file + ")";
        String text = JvmRun.read(file);
        return text.substring(Math.max(0, text.length() - 3000));
    }
}
