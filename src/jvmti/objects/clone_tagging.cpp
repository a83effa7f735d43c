// Where clones lose their tags, Object.clone is known by its method id, and
// a clone by the top frame of the thread that reports it.
#include "jvmti/objects/clone_tagging.h"

#include <jvmti.h>

#include "base/jni_helpers.h"
#include "jvm/jvmpi.h"
#include "jvmti/classes/class_tag_cache.h"
#include "jvmti/event_control.h"
#include "jvmti/host_state.h"

namespace {
jmethodID g_CloneMethod = nullptr;  // java.lang.Object.clone, on JDKs where it loses tags

bool cloneLosesTags() {
    jint version = 0;
    if (g_HostJvmti->GetVersionNumber(&version) != JVMTI_ERROR_NONE) return false;
    return ((version & JVMTI_VERSION_MASK_MAJOR) >> JVMTI_VERSION_SHIFT_MAJOR) >= 20;
}
}  // namespace

void prepareCloneTagging(JNIEnv* env) {
    if (!agentWants(JVMPI_EVENT_OBJECT_ALLOC) || !cloneLosesTags()) return;
    // Only here are classes asked whether they can be cloned.
    prepareCloneableTest(env);
    jclass objectClass = env->FindClass("java/lang/Object");
    jmethodID clone = objectClass ? env->GetMethodID(objectClass, "clone", "()Ljava/lang/Object;") : nullptr;
    clearPendingException(env);
    if (objectClass) env->DeleteLocalRef(objectClass);
    if (clone && enableCloneAllocations()) g_CloneMethod = clone;
}

bool cloneTaggingOn() {
    return g_CloneMethod != nullptr;
}

bool madeByClone() {
    jmethodID method = nullptr;
    jlocation location = 0;
    return g_HostJvmti->GetFrameLocation(nullptr, 0, &method, &location) == JVMTI_ERROR_NONE &&
           method == g_CloneMethod;
}
