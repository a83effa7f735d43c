package qelt.trace.report;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.util.Arrays;
import java.util.List;

/**
 * Compares two report folders (profiles' folders or snapshot folders):
 * writes diff.html and the CPU profiles of both runs as pprof files into
 * the folder given, by default the after-run's.
 */
public final class DiffRenderer {
    private DiffRenderer() {}

    static final List<String> EXPORTS = Arrays.asList(DiffProfiles.BEFORE_FILE, DiffProfiles.AFTER_FILE);

    /** Renders the comparison and returns the page written; a bad folder is an IOException that names it. */
    public static File render(File beforeFolder, File afterFolder, File out) throws IOException {
        if (beforeFolder.getCanonicalFile().equals(afterFolder.getCanonicalFile())) {
            throw new IOException("before and after are the same folder, " + afterFolder.getCanonicalPath());
        }
        DiffSide before = DiffSide.load(beforeFolder);
        DiffSide after = DiffSide.load(afterFolder);
        File folder = out != null ? out : afterFolder;
        try {
            SafeFiles.folder(folder);
        } catch (IOException cannot) {
            throw new IOException("cannot write into " + folder.getAbsolutePath() + ": " + cannot.getMessage(), cannot);
        }
        if (!Files.isWritable(folder.toPath())) {
            throw new IOException("cannot write into " + folder.getAbsolutePath());
        }
        File page = new File(folder, DiffPage.FILE);
        // A page of an earlier comparison must not stand beside exports of this one if writing fails.
        ReportRenderer.removeEarlier(page);
        for (String export : EXPORTS) ReportRenderer.removeEarlier(new File(folder, export));
        ReportRenderer.write(new File(folder, DiffProfiles.BEFORE_FILE), DiffProfiles.of(before, after));
        ReportRenderer.write(new File(folder, DiffProfiles.AFTER_FILE), DiffProfiles.of(after, before));
        String data = DiffData.of(before, after, EXPORTS);
        SafeFiles.writeText(page, writer -> DiffPage.write(writer, data));
        return page;
    }
}
