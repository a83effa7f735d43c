package qelt.trace.report;

import java.io.File;
import java.io.IOException;

/**
 * The front-end jar's command line: "report FOLDER" renders a saved report
 * folder (copied off a server, say) into report.html and the exports, as the
 * front end does at shut-down, and prints the page's path.
 */
public final class Main {
    private Main() {}

    public static void main(String[] args) {
        if (args.length != 2 || !args[0].equals("report")) {
            System.err.println("usage: java -jar quarnel-frontend.jar report FOLDER");
            System.err.println("  renders the reports saved in FOLDER (cpu.txt, heap.txt, sites/) into");
            System.err.println("  FOLDER/report.html, cpu.collapsed, cpu.pb.gz and heap.pb.gz");
            System.exit(2);
        }
        try {
            File page = ReportRenderer.render(new File(args[1]));
            System.out.println(page.getAbsolutePath());
        } catch (IOException | RuntimeException failure) {
            System.err.println("quarnel report: " + failure.getMessage());
            System.exit(1);
        }
    }
}
