// The front end's heap natives: the histogram and the allocation sites.
#include "agent/entry_points.h"
#include "heap/allocation_sites.h"
#include "heap/heap_histogram.h"

extern "C" JNIEXPORT jbyteArray JNICALL Java_qelt_trace_Trace_getHeapInfo(JNIEnv* env, jclass, jlong minAge) {
    return heapHistogramArray(env, minAge);
}

extern "C" JNIEXPORT jbyteArray JNICALL Java_qelt_trace_Trace_getAllocationSites(JNIEnv* env, jclass,
                                                                                 jbyteArray typeName) {
    return allocationSitesArray(env, typeName);
}
