// The OBJECT_ALLOC and OBJECT_FREE handling of the live-object table.
#ifndef QUARNEL_HEAP_LIVE_OBJECTS_H
#define QUARNEL_HEAP_LIVE_OBJECTS_H

#include "agent/globals.h"
#include "jvm/jvmpi.h"

// Records or refreshes the allocated object, with its trace when traces are on.
void recordAllocation(const JVMPI_Event* event) REQUIRES(g_CSInstances);

// Forgets a freed object; an unknown id changes nothing.
void forgetObject(jobjectID objectId) REQUIRES(g_CSInstances);

#endif
