// The heap histogram: the live objects of at least a given age, grouped by
// type, as the text of getHeapInfo.
#ifndef QUARNEL_HEAP_HEAP_HISTOGRAM_H
#define QUARNEL_HEAP_HEAP_HISTOGRAM_H

#include <jni.h>

#include <cstdint>
#include <string>

#include "base/handles_and_locks.h"

// One line "name count bytes\n" per type holding at least 1024 bytes in
// records aged minAge milliseconds or more, largest first; plain objects of
// an unregistered class ("unknown") get no line.
std::string renderHeapHistogram(int64_t minAge) QUARNEL_REQUIRES(g_CSInstances);

// getHeapInfo: the histogram as a new Java byte array (empty when no type
// qualifies), or null when the JVM cannot create the array.
jbyteArray heapHistogramArray(JNIEnv* env, jlong minAge) QUARNEL_EXCLUDES(g_CSInstances);

// The sampling error of each type the histogram lists, in its order: a line
// "name samples countVariance bytesVariance" (sample_weight.h) a type.
std::string renderHeapErrors(int64_t minAge) QUARNEL_REQUIRES(g_CSInstances);

// getHeapErrors: those lines as a new Java byte array, as heapHistogramArray.
jbyteArray heapErrorsArray(JNIEnv* env, jlong minAge) QUARNEL_EXCLUDES(g_CSInstances);

#endif
