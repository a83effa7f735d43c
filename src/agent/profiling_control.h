// Profiling stopped and begun again on a JVM that runs on: what a loaded
// agent does when told to stop, and to start a fresh profile.
#ifndef QUARNEL_AGENT_PROFILING_CONTROL_H
#define QUARNEL_AGENT_PROFILING_CONTROL_H

#include <cstdint>

#include "jvm/jvmpi.h"

// Stops sampling and the events of the option mask (allocations, the class
// hook, monitor waits). Classes and threads are still registered, so that a
// later profile names what it samples, and frees of recorded objects still
// come, so that the table stays true until then.
void stopProfiling();

// A fresh profile with these options (mask, depth, sampling): the call
// trees, the bills and the live-object table start empty.
void restartProfiling(const char* options);

struct TProfilingCounts {
    uint64_t samples = 0;      // call traces taken in this profile
    uint64_t liveObjects = 0;  // records in the live-object table now
};
TProfilingCounts profilingCounts();

#endif
