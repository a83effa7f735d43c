/*
 * Passes the Java caller's filter bytes to setNativeFilters, which splits and appends them.
 */
#include "agent/entry_points.h"
#include "registry/native_filters.h"

extern "C" JNIEXPORT void JNICALL Java_qelt_trace_Trace_setNativeFilters(JNIEnv* env, jclass,
                                                                         jbyteArray filters) {
    setNativeFilters(env, filters);
}
