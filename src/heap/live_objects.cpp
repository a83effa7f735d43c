// The live-object table's side of OBJECT_ALLOC and OBJECT_FREE. Both run on
// every allocation and collection the JVM reports, so they do one table
// lookup, take a pooled trace buffer instead of allocating one, and nothing
// more.
#include "heap/live_objects.h"

#include "registry/jvm_info.h"

namespace {
// Takes the allocating thread's trace into a pool buffer of the record. A
// buffer the record already holds goes back first, so a refresh never keeps
// two.
void takeTrace(TInstanceInfo& record, JNIEnv* env) REQUIRES(g_CSInstances) {
    record.releaseTrace();
    JVMPI_CallTrace* trace = record.getTrace();
    trace->frames = TJVMInfo::instance()->getCallFrame();
    trace->num_frames = 0;
    trace->env_id = env;
    jvmpi_interface->GetCallTrace(trace, g_SitesLevel);
}

// The record of the object, made if it has none. Ids mostly grow, as the JVM
// hands out memory by bumping a pointer, so an id above every recorded one
// goes straight to the end of the table without a search.
TInstanceInfo& recordOf(jobjectID object) REQUIRES(g_CSInstances) {
    bool aboveAll = g_Instances.empty() || g_Instances.rbegin()->first < object;
    auto hint = aboveAll ? g_Instances.end() : g_Instances.lower_bound(object);
    return g_Instances.try_emplace(hint, object)->second;
}
}  // namespace

void recordAllocation(const JVMPI_Event* event) {
    const auto& alloc = event->u.obj_alloc;
    // An id already present keeps its record, and with it its birth time.
    TInstanceInfo& record = recordOf(alloc.obj_id);
    record.m_BasicType = alloc.is_array;
    record.m_ClassId = alloc.class_id;
    record.m_Size = alloc.size;
    if (g_SitesLevel > 0) takeTrace(record, event->env_id);
}

void forgetObject(jobjectID objectId) {
    // One search, and extract rather than erase: erasing by key searches for
    // a range, and erasing at an iterator also finds the record after it.
    // The record's destructor hands its buffer back to the pool.
    auto found = g_Instances.find(objectId);
    if (found != g_Instances.end()) g_Instances.extract(found);
}
