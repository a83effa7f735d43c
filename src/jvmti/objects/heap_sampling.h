// The mean interval at which the JVM reports allocations: 0 (every one, the
// default) or the size given as heapSampling=<size> among the start's
// settings, else as the system property qelt.trace.heapSampling. Chosen at
// each start of a profile, before its allocation events are switched on;
// the agent is told the same interval, and weighs its reports by it.
#ifndef QUARNEL_JVMTI_OBJECTS_HEAP_SAMPLING_H
#define QUARNEL_JVMTI_OBJECTS_HEAP_SAMPLING_H

#include <jni.h>

#include <string>

extern const char kHeapSamplingKey[];       // the setting's key, "heapSampling"
extern const char kHeapSamplingProperty[];  // "qelt.trace.heapSampling"

// given: the setting's value, or "" when the start had none. A bad value is
// told in one line and 0 is used.
void chooseHeapSampling(const std::string& given);

// The interval chosen, in bytes; 0 for every allocation.
jint heapSamplingInterval();

#endif
