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
}  // namespace

void recordAllocation(const JVMPI_Event* event) {
    const auto& alloc = event->u.obj_alloc;
    // An id already present keeps its record, and with it its birth time.
    TInstanceInfo& record = g_Instances.try_emplace(alloc.obj_id).first->second;
    record.m_BasicType = alloc.is_array;
    record.m_ClassId = alloc.class_id;
    record.m_Size = alloc.size;
    if (g_SitesLevel > 0) takeTrace(record, event->env_id);
}

void forgetObject(jobjectID objectId) {
    // The record's destructor hands its buffer back to the pool.
    g_Instances.erase(objectId);
}
