// The live-object table's side of OBJECT_ALLOC and OBJECT_FREE. Both run on
// every allocation and collection the JVM reports, so they do one table
// lookup, share a pooled trace slot instead of allocating one, and nothing
// more. The trace is walked and hashed, and the clock read, before the
// table's lock is taken: four allocating threads and the thread posting
// frees meet on that lock.
#include "heap/live_objects.h"

#include <algorithm>
#include <vector>

#include "base/tick_count.h"
#include "heap/call_frame_pool.h"
#include "heap/instance_table.h"
#include "heap/trace_depth.h"

namespace {
// The allocating thread's trace buffer: the walk is the costly part of an
// allocation, and threads walk their own stacks in parallel. Sized once per
// thread (the depth is fixed at start-up).
JVMPI_CallFrame* threadTraceBuffer() {
    thread_local std::vector<JVMPI_CallFrame> frames;
    if (frames.size() < static_cast<size_t>(g_SitesLevel)) frames.resize(static_cast<size_t>(g_SitesLevel));
    return frames.data();
}

// The taken trace as the pool keeps it: one taken before a start again with
// a shallower depth holds more frames than the slot, and is cut to the slot.
// A failure's negative code is kept.
TTraceKey keptTrace(const JVMPI_CallTrace& taken) {
    return {taken.frames, std::min(taken.num_frames, g_SitesLevel)};
}

// Gives the record a share of the pool's slot of a taken trace, shared with
// every record of the same trace. A slot the record already holds goes back
// first, so a refresh never keeps two.
void storeTrace(TInstanceInfo& record, const TAllocationTaken& taken) QUARNEL_REQUIRES(g_CSInstances) {
    TTraceKey trace = keptTrace(taken.trace);
    // The depth is changed only under the lock; a trace hashed at another
    // one is hashed again.
    size_t hash = taken.hashedDepth == g_SitesLevel ? taken.traceHash : TCallFramePool::hashOf(trace);
    record.holdTrace(g_CallFramePool.shareTrace(trace, hash));
}

// The record of the object, made if it has none. Ids mostly grow, as the JVM
// hands out memory by bumping a pointer, so an id above every recorded one
// goes straight to the end of the table without a search.
TInstanceInfo& recordOf(jobjectID object, int64_t now) QUARNEL_REQUIRES(g_CSInstances) {
    bool aboveAll = g_Instances.empty() || g_Instances.rbegin()->first < object;
    auto hint = aboveAll ? g_Instances.end() : g_Instances.lower_bound(object);
    return g_Instances.try_emplace(hint, object, now)->second;
}
}  // namespace

TAllocationTaken takeAllocationTrace(JNIEnv* env) {
    TAllocationTaken taken{{env, 0, nullptr}, 0, g_SitesLevel, GetTickCount64()};
    if (g_SitesLevel <= 0) return taken;
    taken.trace.frames = threadTraceBuffer();
    jvmpi_interface->GetCallTrace(&taken.trace, g_SitesLevel);
    taken.traceHash = TCallFramePool::hashOf(keptTrace(taken.trace));
    return taken;
}

void recordAllocation(const JVMPI_Event* event, const TAllocationTaken& taken) {
    const auto& alloc = event->u.obj_alloc;
    // An id already present keeps its record, and with it its birth time.
    TInstanceInfo& record = recordOf(alloc.obj_id, taken.now);
    record.m_BasicType = alloc.is_array;
    record.m_ClassId = alloc.class_id;
    record.m_Size = alloc.size;
    if (taken.trace.frames) storeTrace(record, taken);
}

void forgetObject(jobjectID objectId) {
    // One search, and extract rather than erase: erasing by key searches for
    // a range, and erasing at an iterator also finds the record after it.
    // The record's destructor hands its slot back to the pool.
    auto found = g_Instances.find(objectId);
    if (found != g_Instances.end()) g_Instances.extract(found);
}
