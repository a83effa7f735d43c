#include "jvmti/vm_slots.h"

#include <cstdlib>

#include "jvmti/classes/class_announce.h"
#include "jvmti/host_state.h"
#include "jvmti/objects/object_tags.h"
#include "jvmti/objects/pending_frees.h"
#include "jvmti/objects/tag_ids.h"

void hostProfilerExit(jint status) {
    std::exit(status);
}

jlong hostGetCurrentThreadCpuTime() {
    jlong nanos = 0;
    return g_HostJvmti->GetCurrentThreadCpuTime(&nanos) == JVMTI_ERROR_NONE ? nanos : 0;
}

// JVMTI stack walks and method ids need no pause of the collector, and ids
// are tags that collections never change: nothing to hold back.
void hostDisableGC() {}
void hostEnableGC() {}

// As under JVMPI, the frees of the collection are in when it returns.
void hostRunGC() {
    g_HostJvmti->ForceGarbageCollection();
    settlePendingFrees();
}

jobjectID hostGetMethodClass(jmethodID method) {
    JNIEnv* env = hostCurrentEnv();
    jclass owner = nullptr;
    if (!env || g_HostJvmti->GetMethodDeclaringClass(method, &owner) != JVMTI_ERROR_NONE) return nullptr;
    jobjectID id = idOfTag(classTag(env, owner));
    env->DeleteLocalRef(owner);
    return id;
}

jobject hostObjectIdToObject(jobjectID id) {
    JNIEnv* env = hostCurrentEnv();
    return env ? taggedObject(env, tagOfId(id)) : nullptr;
}

jobjectID hostObjectToObjectId(jobject object) {
    return idOfTag(objectTag(object));
}
