package qelt.trace.report;

import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Properties;

/**
 * A report folder as the front end leaves it: cpu.txt with cpu-earlier.txt
 * (EarlierTrees), threads-cpu.txt, heap.txt, sites/, optionally site-ages/,
 * with heap sampling heap-errors.txt and site-errors/ (HeapErrors,
 * SiteErrors), classes.txt and meta.properties. A missing file reads as an empty report,
 * so a folder that holds only some of them still renders; without
 * threads-cpu.txt (an older folder, or an agent without its host) the times
 * are the sampler's readings.
 */
final class SavedReports {
    static final String CPU_FILE = "cpu.txt";
    static final String HEAP_FILE = "heap.txt";
    static final String CLASSES_FILE = "classes.txt";

    final File folder;
    final boolean hasCpuFile;
    /** The threads' own CPU times, null without threads-cpu.txt. */
    final List<ThreadCpuTimes.Reading> threadTimes;
    /** cpu.txt with its earlier trees, each thread charged its own CPU time where it has one (OwnCpuTime). */
    final SamplingReport sampling;
    final boolean hasHeapFile;
    final List<HeapType> heap;
    /** The sampling errors of the histogram's types by name; empty without heap-errors.txt. */
    final Map<String, SampleError> heapErrors;
    /** Allocation-site trees by type name, in the order of the histogram. */
    final Map<String, SiteNode> sites;
    /** What was folded of site trees deeper than the renderer reads. */
    final DepthCut siteCut;
    /** The ages trees of those types that have one (none in older folders). */
    final Map<String, SiteAgesParser.Parsed> siteAges;
    final RunInfo run;
    /** Lines of classes.txt, or -1 without it. */
    final int classesListed;

    private SavedReports(File folder, String cpu, String earlierTrees, List<ThreadCpuTimes.Reading> threadTimes,
            String heap, Map<String, SampleError> heapErrors, Map<String, SiteNode> sites, DepthCut siteCut,
            RunInfo run, int classesListed) {
        this.folder = folder;
        this.hasCpuFile = cpu != null;
        this.threadTimes = threadTimes;
        // Charged with the earlier trees in: a thread's time is spread over all its counted samples.
        this.sampling = EarlierTrees.parse(cpu == null ? "" : cpu, earlierTrees);
        OwnCpuTime.charge(sampling, threadTimes);
        this.hasHeapFile = heap != null;
        this.heap = HeapHistogramParser.parse(heap == null ? "" : heap);
        this.heapErrors = heapErrors;
        this.sites = sites;
        this.siteCut = siteCut;
        this.siteAges = readSiteAges(folder, sites);
        this.run = run;
        this.classesListed = classesListed;
    }

    static SavedReports load(File folder) throws IOException {
        if (!folder.isDirectory()) throw new IOException("no report folder " + folder);
        String cpu = readIfThere(new File(folder, CPU_FILE));
        String earlierTrees = readIfThere(new File(folder, EarlierTrees.FILE));
        List<ThreadCpuTimes.Reading> threadTimes = ThreadCpuTimes.read(folder);
        String heap = readIfThere(new File(folder, HEAP_FILE));
        List<HeapType> types = HeapHistogramParser.parse(heap == null ? "" : heap);
        String classes = readIfThere(new File(folder, CLASSES_FILE));
        int classesListed = classes == null ? -1 : TextLines.of(classes).size();
        DepthCut siteCut = new DepthCut();
        Map<String, SiteNode> sites = readSites(new File(folder, SiteFiles.FOLDER), types, siteCut);
        Map<String, SampleError> heapErrors = readHeapErrors(folder);
        readSiteErrors(folder, sites);
        return new SavedReports(folder, cpu, earlierTrees, threadTimes, heap, heapErrors, sites, siteCut,
                readRunInfo(new File(folder, RunInfo.FILE)), classesListed);
    }

    /**
     * cpu.txt with its earlier trees as the sampler timed them, the base a
     * window is measured from (CpuWindow): charged, a thread's times move
     * with its samples' weight. Without cpu.txt, an empty report.
     */
    static SamplingReport rawSampling(File folder) throws IOException {
        SamplingReport report = EarlierTrees.read(folder);
        return report == null ? SamplingReportParser.parse("") : report;
    }

    /**
     * The trees of the histogram's types first, in its order; then any other
     * file of sites/, named after its file, so that no saved tree is left out.
     */
    static Map<String, SiteNode> readSites(File sites, List<HeapType> types) throws IOException {
        return readSites(sites, types, new DepthCut());
    }

    /** As readSites, adding to cut what was folded of trees too deep. */
    static Map<String, SiteNode> readSites(File sites, List<HeapType> types, DepthCut cut) throws IOException {
        Map<String, SiteNode> trees = new LinkedHashMap<>();
        List<String> unread = new ArrayList<>(fileNames(sites));
        // The names files are written under first, then those of older folders.
        Map<String, String> files = new HashMap<>();
        for (int pass = 0; pass < 2; pass++) {
            for (HeapType type : types) {
                List<String> names = SiteFiles.savedNames(type.name);
                if (files.containsKey(type.name) || pass >= names.size()) continue;
                if (unread.remove(names.get(pass))) files.put(type.name, names.get(pass));
            }
        }
        for (HeapType type : types) {
            String fileName = files.get(type.name);
            if (fileName != null && !trees.containsKey(type.name)) {
                addTree(trees, type.name, readIfThere(new File(sites, fileName)), cut);
            }
        }
        for (String fileName : unread) {
            String type = fileName.substring(0, fileName.length() - ".txt".length());
            if (!trees.containsKey(type)) addTree(trees, type, readIfThere(new File(sites, fileName)), cut);
        }
        return trees;
    }

    /** The ages tree of each type of sites, from the file of site-ages/ named as its file of sites/ can be. */
    static Map<String, SiteAgesParser.Parsed> readSiteAges(File folder, Map<String, SiteNode> sites) {
        Map<String, SiteAgesParser.Parsed> ages = new LinkedHashMap<>();
        File agesFolder = new File(folder, SiteAgeFiles.FOLDER);
        if (!agesFolder.isDirectory()) return ages;
        for (String type : sites.keySet()) {
            try {
                String text = null;
                for (String fileName : SiteFiles.savedNames(type)) {
                    if (text == null) text = readIfThere(new File(agesFolder, fileName));
                }
                SiteAgesParser.Parsed parsed = text == null ? null : SiteAgesParser.parse(text);
                if (parsed != null) ages.put(type, parsed);
            } catch (IOException unreadable) {
                // A folder renders without the ages it cannot read.
            }
        }
        return ages;
    }

    /** The errors of heap-errors.txt; none where it is missing or cannot be read, as the numbers render alone. */
    static Map<String, SampleError> readHeapErrors(File folder) {
        try {
            return HeapErrors.parse(readIfThere(new File(folder, HeapErrors.FILE)));
        } catch (IOException unreadable) {
            return HeapErrors.parse(null);
        }
    }

    /**
     * Lays the errors of site-errors/ on each type's tree, named as its file
     * of sites/ can be; a tree whose file cannot be read renders without.
     */
    static void readSiteErrors(File folder, Map<String, SiteNode> sites) {
        File errorsFolder = new File(folder, SiteErrors.FOLDER);
        if (!errorsFolder.isDirectory()) return;
        for (Map.Entry<String, SiteNode> site : sites.entrySet()) {
            try {
                String text = null;
                for (String fileName : SiteFiles.savedNames(site.getKey())) {
                    if (text == null) text = readIfThere(new File(errorsFolder, fileName));
                }
                if (text != null) SiteErrors.attach(site.getValue(), text);
            } catch (IOException unreadable) {
                // The tree renders without its errors.
            }
        }
    }

    private static void addTree(Map<String, SiteNode> trees, String type, String text, DepthCut cut) {
        SiteNode root = text == null ? null : AllocationSitesParser.parse(text, cut);
        if (root != null) trees.put(type, root);
    }

    private static List<String> fileNames(File folder) {
        String[] names = folder.list();
        if (names == null) return Collections.emptyList();
        Arrays.sort(names);
        List<String> texts = new ArrayList<>();
        for (String name : names) {
            if (name.endsWith(".txt")) texts.add(name);
        }
        return texts;
    }

    static RunInfo readRunInfo(File file) throws IOException {
        Properties properties = new Properties();
        if (file.isFile()) {
            try (InputStream in = new FileInputStream(file)) {
                properties.load(in);
            }
        }
        return new RunInfo(properties);
    }

    /** The line that says what was cut of trees too deep to read whole, or null when none was. */
    String depthCut() {
        return DepthCut.line(sampling.cut, siteCut);
    }

    /** The file's text, decoded as the agent's, or null when there is no such file. */
    static String readIfThere(File file) throws IOException {
        if (!file.isFile()) return null;
        return AgentText.decode(Files.readAllBytes(file.toPath()));
    }
}
