// The functions the library exports: the JVM's entry points and the natives
// of the front end qelt.trace.Trace.
#ifndef QUARNEL_AGENT_ENTRY_POINTS_H
#define QUARNEL_AGENT_ENTRY_POINTS_H

#include <jni.h>

extern "C" {
// A host calls this first and then sends JVMPI_EVENT_JVM_INIT_DONE: until that event sets
// initDone, the dispatcher drops allocations, frees, moves and monitor waits. The heap benchmark
// starts the agent in this order, with options such as "2,10,0".
JNIEXPORT jint JNICALL JVM_OnLoad(JavaVM* vm, char* options, void* reserved);
// The start-up name of the JVMTI convention, where JVM_OnLoad is the older JVMPI one. A result
// other than JNI_OK stops the JVM's start.
JNIEXPORT jint JNICALL Agent_OnLoad(JavaVM* vm, char* options, void* reserved);

JNIEXPORT jlong JNICALL Java_qelt_trace_Trace_getCurrentThreadTime(JNIEnv* env, jclass, jint kind);
JNIEXPORT void JNICALL Java_qelt_trace_Trace_nativeEnter(JNIEnv* env, jclass);
JNIEXPORT void JNICALL Java_qelt_trace_Trace_nativeLeave(JNIEnv* env, jclass);
JNIEXPORT void JNICALL Java_qelt_trace_Trace_setNativeFilters(JNIEnv* env, jclass, jbyteArray filters);
JNIEXPORT jbyteArray JNICALL Java_qelt_trace_Trace_getSamplingData(JNIEnv* env, jclass);
JNIEXPORT jbyteArray JNICALL Java_qelt_trace_Trace_getEarlierTrees(JNIEnv* env, jclass);
JNIEXPORT jbyteArray JNICALL Java_qelt_trace_Trace_getHeapInfo(JNIEnv* env, jclass, jlong minAge);
// typeName holds the type's dotted name as bytes, not a jstring: the benchmark passes the 12 bytes
// of "bench.Class0".
JNIEXPORT jbyteArray JNICALL Java_qelt_trace_Trace_getAllocationSites(JNIEnv* env, jclass,
                                                                      jbyteArray typeName);
// One call can carry several ages here, where getHeapInfo takes a single one.
JNIEXPORT jbyteArray JNICALL Java_qelt_trace_Trace_getAllocationSiteAges(JNIEnv* env, jclass, jbyteArray typeName,
                                                                         jlongArray minAges);
JNIEXPORT jbyteArray JNICALL Java_qelt_trace_Trace_getHeapErrors(JNIEnv* env, jclass, jlong minAge);
JNIEXPORT jbyteArray JNICALL Java_qelt_trace_Trace_getAllocationSiteErrors(JNIEnv* env, jclass, jbyteArray typeName,
                                                                           jlongArray minAges);
// The host's (src/jvmti/frontend): each thread's own CPU time.
JNIEXPORT jbyteArray JNICALL Java_qelt_trace_Trace_getThreadCpuTimes(JNIEnv* env, jclass);
}

#endif
