// The OBJECT_ALLOC and OBJECT_FREE handling of the live-object table.
#ifndef QUARNEL_HEAP_LIVE_OBJECTS_H
#define QUARNEL_HEAP_LIVE_OBJECTS_H

#include "base/handles_and_locks.h"
#include "jvm/jvmpi.h"

// The allocating thread's trace, at most g_SitesLevel frames, in a buffer
// of the calling thread's own (valid until its next call); no frames
// (a null `frames`) when traces are off. Needs no lock.
JVMPI_CallTrace takeAllocationTrace(JNIEnv* env) QUARNEL_EXCLUDES(g_CSInstances);

// Records or refreshes the allocated object, with a copy of the trace taken
// for it when there is one.
void recordAllocation(const JVMPI_Event* event, const JVMPI_CallTrace& taken) QUARNEL_REQUIRES(g_CSInstances);

// Forgets a freed object; an unknown id changes nothing.
void forgetObject(jobjectID objectId) QUARNEL_REQUIRES(g_CSInstances);

#endif
