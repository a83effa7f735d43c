// The live-object table's side of OBJECT_ALLOC and OBJECT_FREE. Both run on
// every allocation and collection the JVM reports, so they do one table
// lookup, share a pooled trace buffer instead of allocating one, and nothing
// more. The trace itself is walked before the table's lock is taken.
#include "heap/live_objects.h"

#include <algorithm>
#include <vector>

#include "heap/call_frame_pool.h"
#include "heap/instance_table.h"
#include "heap/trace_depth.h"

namespace {
// The allocating thread's trace, taken before g_CSInstances: the walk is
// the costly part of an allocation, and threads walk their own stacks in
// parallel. Sized once per thread (the depth is fixed at start-up).
JVMPI_CallFrame* threadTraceBuffer() {
    thread_local std::vector<JVMPI_CallFrame> frames;
    if (frames.size() < static_cast<size_t>(g_SitesLevel)) frames.resize(static_cast<size_t>(g_SitesLevel));
    return frames.data();
}

// Gives the record the pool's slot of a taken trace, shared with every
// record of the same trace. A slot the record already holds goes back first,
// so a refresh never keeps two.
void storeTrace(TInstanceInfo& record, const JVMPI_CallTrace& taken) QUARNEL_REQUIRES(g_CSInstances) {
    record.releaseTrace();
    JVMPI_CallTrace* trace = record.getTrace();
    trace->env_id = taken.env_id;
    // A trace taken before a start again with a shallower depth holds more
    // frames than the slot: it is cut to the slot. A failure's negative code
    // is kept.
    trace->num_frames = std::min(taken.num_frames, g_SitesLevel);
    trace->frames = g_CallFramePool.shareTrace(taken.frames, trace->num_frames);
}

// The record of the object, made if it has none. Ids mostly grow, as the JVM
// hands out memory by bumping a pointer, so an id above every recorded one
// goes straight to the end of the table without a search.
TInstanceInfo& recordOf(jobjectID object) QUARNEL_REQUIRES(g_CSInstances) {
    bool aboveAll = g_Instances.empty() || g_Instances.rbegin()->first < object;
    auto hint = aboveAll ? g_Instances.end() : g_Instances.lower_bound(object);
    return g_Instances.try_emplace(hint, object)->second;
}
}  // namespace

JVMPI_CallTrace takeAllocationTrace(JNIEnv* env) {
    JVMPI_CallTrace trace{env, 0, nullptr};
    if (g_SitesLevel <= 0) return trace;
    trace.frames = threadTraceBuffer();
    jvmpi_interface->GetCallTrace(&trace, g_SitesLevel);
    return trace;
}

void recordAllocation(const JVMPI_Event* event, const JVMPI_CallTrace& taken) {
    const auto& alloc = event->u.obj_alloc;
    // An id already present keeps its record, and with it its birth time.
    TInstanceInfo& record = recordOf(alloc.obj_id);
    record.m_BasicType = alloc.is_array;
    record.m_ClassId = alloc.class_id;
    record.m_Size = alloc.size;
    if (taken.frames) storeTrace(record, taken);
}

void forgetObject(jobjectID objectId) {
    // One search, and extract rather than erase: erasing by key searches for
    // a range, and erasing at an iterator also finds the record after it.
    // The record's destructor hands its buffer back to the pool.
    auto found = g_Instances.find(objectId);
    if (found != g_Instances.end()) g_Instances.extract(found);
}
