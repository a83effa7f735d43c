/*
 * Gives Java the byte array that getSamplingData makes of the report.
 */
#include "agent/entry_points.h"
#include "sampling/sampling_report.h"

extern "C" JNIEXPORT jbyteArray JNICALL Java_qelt_trace_Trace_getSamplingData(JNIEnv* env, jclass) {
    return getSamplingData(env);
}
