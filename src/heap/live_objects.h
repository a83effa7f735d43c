// The OBJECT_ALLOC and OBJECT_FREE handling of the live-object table.
#ifndef QUARNEL_HEAP_LIVE_OBJECTS_H
#define QUARNEL_HEAP_LIVE_OBJECTS_H

#include <cstddef>
#include <cstdint>

#include "base/handles_and_locks.h"
#include "jvm/jvmpi.h"

// What an allocation's record needs that can be had before g_CSInstances:
// the allocating thread's trace, at most g_SitesLevel frames, in a buffer
// of the calling thread's own (valid until its next call), no frames (a
// null `frames`) when traces are off; the trace's hash in the call-frame
// pool, for the depth it was taken at; and the time, the birth time of a new
// record.
struct TAllocationTaken {
    JVMPI_CallTrace trace;
    size_t traceHash;
    int hashedDepth;
    int64_t now;
};
TAllocationTaken takeAllocationTrace(JNIEnv* env) QUARNEL_EXCLUDES(g_CSInstances);

// Records or refreshes the allocated object, with a share of the pool slot
// of its trace when there is one.
void recordAllocation(const JVMPI_Event* event, const TAllocationTaken& taken) QUARNEL_REQUIRES(g_CSInstances);

// Forgets a freed object; an unknown id changes nothing.
void forgetObject(jobjectID objectId) QUARNEL_REQUIRES(g_CSInstances);

#endif
