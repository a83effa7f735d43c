package qelt.trace;

/**
 * Where the writer takes the agent's reports from: the agent's natives, or,
 * as a test's seam, reports of the test's own. Each is the agent's bytes,
 * as they are saved.
 */
interface AgentReports {
    /** The sampling report, or null where the agent could not make it. */
    byte[] samplingReport();

    /**
     * Each thread's own CPU time, a line a thread in the order of the
     * sampling report's (ThreadCpuTimes); null where no host reads the
     * threads' clocks.
     */
    default byte[] threadCpuTimes() {
        return null;
    }

    /**
     * The earlier call trees that go with the sampling report just fetched
     * (cpu-earlier.txt), or null where the agent could not make them.
     * Reports without them have none to give.
     */
    default byte[] earlierTrees() {
        return new byte[0];
    }

    /** The heap histogram of the objects at least minAge ms old, settled (HeapSettler). */
    byte[] heapHistogram(long minAge);

    /** The allocation-site tree of a type, or null when no live object has it. */
    byte[] allocationSites(String type);

    /**
     * The allocation-site tree of a type with the ages of its objects by
     * site, at least each of minAges ms old; null when no live object has the
     * type. Reports without ages give the tree alone.
     */
    default SiteAgeReply allocationSitesWithAges(String type, long[] minAges) {
        byte[] tree = allocationSites(type);
        return tree == null ? null : new SiteAgeReply(tree, null);
    }

    /**
     * With heap sampling, the sampling error of each type of the histogram
     * (HeapErrors), taken right after it; null where every allocation is
     * tracked, or the agent gives none.
     */
    default byte[] heapErrors(long minAge) {
        return null;
    }

    /** The agent's reports at the exit, the heap settled. */
    AgentReports OF_AGENT = new Natives(true);

    /**
     * The agent's reports with the heap as the last collection left it: a
     * snapshot, taken on a schedule, must not stop the program for a full
     * collection each time, nor may a dump unasked (HeapCounting); one that
     * asks has the heap collected by the agent's host first.
     */
    AgentReports OF_AGENT_UNCOLLECTED = new Natives(false);

    /** The agent's natives, the heap settled (HeapSettler) or not. */
    final class Natives implements AgentReports {
        private final boolean settled;

        private Natives(boolean settled) {
            this.settled = settled;
        }

        @Override
        public byte[] samplingReport() {
            return Trace.getSamplingData();
        }

        /** A library older than this front end has no such native: the sampler's times are kept. */
        @Override
        public byte[] threadCpuTimes() {
            try {
                return Trace.getThreadCpuTimes();
            } catch (UnsatisfiedLinkError older) {
                return null;
            }
        }

        @Override
        public byte[] earlierTrees() {
            return Trace.getEarlierTrees();
        }

        @Override
        public byte[] heapHistogram(long minAge) {
            return settled ? HeapSettler.settledHistogram(minAge) : Bytes.orEmpty(Trace.getHeapInfo(minAge));
        }

        @Override
        public byte[] allocationSites(String type) {
            return Trace.getAllocationSites(Bytes.of(type));
        }

        /** A library older than this front end has no natives of errors: the numbers are shown without. */
        @Override
        public byte[] heapErrors(long minAge) {
            if (RunRecord.heapSamplingInterval() <= 0) return null;
            try {
                return Bytes.orEmpty(Trace.getHeapErrors(minAge));
            } catch (UnsatisfiedLinkError older) {
                return null;
            }
        }

        /** With heap sampling, the errors by site too, from the same walk. */
        @Override
        public SiteAgeReply allocationSitesWithAges(String type, long[] minAges) {
            if (RunRecord.heapSamplingInterval() > 0) {
                try {
                    return SiteAgeReply.splitWithErrors(Trace.getAllocationSiteErrors(Bytes.of(type), minAges));
                } catch (UnsatisfiedLinkError older) {
                    // The tree and its ages alone, below.
                }
            }
            return SiteAgeReply.split(Trace.getAllocationSiteAges(Bytes.of(type), minAges));
        }
    }
}
