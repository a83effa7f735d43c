// The front end's one native that the host answers, exported under its JNI
// name like the agent's own (natives_entry.cpp).
#include "agent/entry_points.h"
#include "jvmti/frontend/thread_cpu_native.h"

extern "C" JNIEXPORT jbyteArray JNICALL Java_qelt_trace_Trace_getThreadCpuTimes(JNIEnv* env, jclass) {
    return threadCpuTimesArray(env);
}
