#include "agent/profiling_control.h"

#include <atomic>
#include <initializer_list>

#include "agent/startup.h"
#include "base/handles_and_locks.h"
#include "heap/call_frame_pool.h"
#include "heap/instance_table.h"
#include "heap/node_slabs.h"
#include "heap/trace_depth.h"
#include "registry/jvm_info.h"
#include "sampling/sampler_thread.h"

namespace {
// Samples are counted from the start of the profile under way.
std::atomic<uint64_t> g_SamplesBefore{0};
}  // namespace

void stopProfiling() {
    pauseSampling(true);
    for (jint event : {JVMPI_EVENT_OBJECT_ALLOC, JVMPI_EVENT_CLASS_LOAD_HOOK, JVMPI_EVENT_MONITOR_WAIT,
                       JVMPI_EVENT_MONITOR_WAITED})
        jvmpi_interface->DisableEvent(event, nullptr);
}

void restartProfiling(const char* options) {
    TAgentOptions parsed = parseOptions(splitOptions(options ? options : ""));
    {
        CLocker<TMutex> lock(g_CSInstances);
        // Each record hands its slot back first; then no slot is held, and
        // the slots of a new depth are cut from a pool of their own. The
        // table's slabs go back to the system; the pool's chunks are kept
        // for the new profile.
        g_Instances.clear();
        unmapIdleNodeSlabs();
        g_SitesLevel = cappedSitesLevel(parsed.sitesLevel);
        g_CallFramePool.startOverFor(g_SitesLevel);
    }
    TJVMInfo::instance()->resetThreadStatistics();
    g_SamplesBefore.store(samplesTaken(), std::memory_order_relaxed);
    enableEvents(parsed.eventMask);
    pauseSampling(!parsed.sampling);
    if (parsed.sampling) startSampler();
}

TProfilingCounts profilingCounts() {
    TProfilingCounts counts;
    counts.samples = samplesTaken() - g_SamplesBefore.load(std::memory_order_relaxed);
    CLocker<TMutex> lock(g_CSInstances);
    counts.liveObjects = g_Instances.size();
    return counts;
}
