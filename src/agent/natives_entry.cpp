// The natives of the front end qelt.trace.Trace, exported under their JNI
// names, each handing over to the module that owns it. None reads its class
// argument; the two markers have nothing to do.
#include "agent/entry_points.h"
#include "agent/frontend_bridge.h"
#include "heap/allocation_sites.h"
#include "heap/heap_histogram.h"
#include "heap/site_ages.h"
#include "heap/site_errors.h"
#include "registry/native_filters.h"
#include "sampling/earlier_trees_report.h"
#include "sampling/sampling_report.h"

// Only kind 1 gives a time: the JVMPI clock's nanoseconds divided by 1000 with the fraction
// dropped, so 2,500,999 becomes 2500. bridge_natives_entry.cpp defines this function and the two
// markers under the same names, so linking both files into one library would clash.
extern "C" JNIEXPORT jlong JNICALL Java_qelt_trace_Trace_getCurrentThreadTime(JNIEnv*, jclass, jint kind) {
    return currentThreadTimeMicros(kind);
}

// The empty body still has to be exported: without a symbol of this name, the call from Java would
// end in an UnsatisfiedLinkError.
extern "C" JNIEXPORT void JNICALL Java_qelt_trace_Trace_nativeEnter(JNIEnv*, jclass) {}

extern "C" JNIEXPORT void JNICALL Java_qelt_trace_Trace_nativeLeave(JNIEnv*, jclass) {}

// The array goes on just as Java gave it, so a null one reaches setNativeFilters as null.
extern "C" JNIEXPORT void JNICALL Java_qelt_trace_Trace_setNativeFilters(JNIEnv* env, jclass,
                                                                         jbyteArray filters) {
    setNativeFilters(env, filters);
}

// The front end may call this from its shut-down flush: the dispatcher holds no lock on that
// route, and initDone is cleared only after the flush method has returned.
extern "C" JNIEXPORT jbyteArray JNICALL Java_qelt_trace_Trace_getSamplingData(JNIEnv* env, jclass) {
    return getSamplingData(env);
}

extern "C" JNIEXPORT jbyteArray JNICALL Java_qelt_trace_Trace_getEarlierTrees(JNIEnv* env, jclass) {
    return getEarlierTrees(env);
}

// The age is handed on in the caller's own unit, with no conversion here; the heap benchmark
// passes 0.
extern "C" JNIEXPORT jbyteArray JNICALL Java_qelt_trace_Trace_getHeapInfo(JNIEnv* env, jclass, jlong minAge) {
    return heapHistogramArray(env, minAge);
}

extern "C" JNIEXPORT jbyteArray JNICALL Java_qelt_trace_Trace_getAllocationSites(JNIEnv* env, jclass,
                                                                                 jbyteArray typeName) {
    return allocationSitesArray(env, typeName);
}

extern "C" JNIEXPORT jbyteArray JNICALL Java_qelt_trace_Trace_getAllocationSiteAges(JNIEnv* env, jclass,
                                                                                    jbyteArray typeName,
                                                                                    jlongArray minAges) {
    return siteAgesArray(env, typeName, minAges);
}

extern "C" JNIEXPORT jbyteArray JNICALL Java_qelt_trace_Trace_getHeapErrors(JNIEnv* env, jclass, jlong minAge) {
    return heapErrorsArray(env, minAge);
}

// The array returned is a JNI local reference, which must stay undeleted until the JVM has taken
// it over as the result.
extern "C" JNIEXPORT jbyteArray JNICALL Java_qelt_trace_Trace_getAllocationSiteErrors(JNIEnv* env, jclass,
                                                                                      jbyteArray typeName,
                                                                                      jlongArray minAges) {
    return siteErrorsArray(env, typeName, minAges);
}
