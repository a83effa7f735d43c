package qelt.trace.report;

import java.io.File;
import java.io.IOException;

/**
 * The front-end jar's command line: "report FOLDER" renders a saved report
 * folder (copied off a server, say) into report.html and the exports, as the
 * front end does at shut-down, and prints the page's path; "diff BEFORE
 * AFTER [--out DIR]" compares two report folders into diff.html.
 */
public final class Main {
    private Main() {}

    public static void main(String[] args) {
        if (args.length == 2 && args[0].equals("report")) {
            run("report", () -> ReportRenderer.render(new File(args[1])));
        } else if (args.length > 0 && args[0].equals("diff") && (args.length == 3 || args.length == 5)) {
            File out = args.length == 5 && args[3].equals("--out") ? new File(args[4]) : null;
            if (args.length == 5 && out == null) usage();
            run("diff", () -> DiffRenderer.render(new File(args[1]), new File(args[2]), out));
        } else {
            usage();
        }
    }

    private interface Render {
        File page() throws IOException;
    }

    private static void run(String command, Render render) {
        try {
            System.out.println(render.page().getAbsolutePath());
        } catch (IOException | RuntimeException failure) {
            System.err.println("quarnel " + command + ": " + failure.getMessage());
            System.exit(1);
        }
    }

    private static void usage() {
        System.err.println("usage: java -jar quarnel-frontend.jar report FOLDER");
        System.err.println("  renders the reports saved in FOLDER (cpu.txt, heap.txt, sites/) into");
        System.err.println("  FOLDER/report.html, cpu.collapsed, cpu.pb.gz and heap.pb.gz; a profile's");
        System.err.println("  folder with snapshots/ gets their timeline in its page; FOLDER may be");
        System.err.println("  the snapshots folder itself: its page and exports are then written there,");
        System.err.println("  from the newest snapshot's reports, with the timeline of all of them");
        System.err.println("   or: java -jar quarnel-frontend.jar diff BEFORE AFTER [--out DIR]");
        System.err.println("  compares two report or snapshot folders into DIR/diff.html (DIR: AFTER)");
        System.exit(2);
    }
}
