// The front end's small natives, exported under their JNI names. None reads
// its class argument; the two markers have nothing to do.
#include "agent/entry_points.h"
#include "agent/frontend_bridge.h"

extern "C" JNIEXPORT jlong JNICALL Java_qelt_trace_Trace_getCurrentThreadTime(JNIEnv*, jclass, jint kind) {
    return currentThreadTimeMicros(kind);
}

extern "C" JNIEXPORT void JNICALL Java_qelt_trace_Trace_nativeEnter(JNIEnv*, jclass) {}

extern "C" JNIEXPORT void JNICALL Java_qelt_trace_Trace_nativeLeave(JNIEnv*, jclass) {}
