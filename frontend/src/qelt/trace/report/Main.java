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
            System.err.println("  FOLDER/report.html, cpu.collapsed, cpu.pb.gz and heap.pb.gz; a profile's");
            System.err.println("  folder with snapshots/ gets their timeline in its page; FOLDER may be");
            System.err.println("  the snapshots folder itself: its page and exports are then written there,");
            System.err.println("  from the newest snapshot's reports, with the timeline of all of them");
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
