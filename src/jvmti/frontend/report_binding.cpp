/*
 * Swaps three of the front end's native methods for wrappers as the JVM binds them. Each wrapper
 * settles the pending frees on the calling thread and then runs the agent's own entry point with
 * the same arguments, so the result is the agent's, unchanged.
 */
#include "jvmti/frontend/report_binding.h"

#include "agent/entry_points.h"
#include "jvmti/objects/pending_frees.h"

namespace {
jbyteArray JNICALL settledHeapInfo(JNIEnv* env, jclass traceClass, jlong minAge) {
    settlePendingFrees();
    return Java_qelt_trace_Trace_getHeapInfo(env, traceClass, minAge);
}

jbyteArray JNICALL settledAllocationSites(JNIEnv* env, jclass traceClass, jbyteArray typeName) {
    settlePendingFrees();
    return Java_qelt_trace_Trace_getAllocationSites(env, traceClass, typeName);
}

jbyteArray JNICALL settledSiteAges(JNIEnv* env, jclass traceClass, jbyteArray typeName, jlongArray minAges) {
    settlePendingFrees();
    return Java_qelt_trace_Trace_getAllocationSiteAges(env, traceClass, typeName, minAges);
}
}  // namespace

void JNICALL onNativeMethodBind(jvmtiEnv*, JNIEnv*, jthread, jmethodID, void* address, void** newAddress) {
    // The method is recognised by the address about to be bound, not by its name; for any other
    // address newAddress stays unwritten and the JVM keeps its own choice.
    if (address == reinterpret_cast<void*>(&Java_qelt_trace_Trace_getHeapInfo))
        *newAddress = reinterpret_cast<void*>(&settledHeapInfo);
    else if (address == reinterpret_cast<void*>(&Java_qelt_trace_Trace_getAllocationSites))
        *newAddress = reinterpret_cast<void*>(&settledAllocationSites);
    else if (address == reinterpret_cast<void*>(&Java_qelt_trace_Trace_getAllocationSiteAges))
        *newAddress = reinterpret_cast<void*>(&settledSiteAges);
}
