// A class object (a java.lang.Class, allocated while its class is made) is
// not reported: it is not yet a usable class then, and its tag must be its
// class tag, which carries the class's basic-type code; the class is
// announced under that tag when it is prepared.
//
// The element class of an object array is read from the private field
// Class.componentType, which runs no Java code; a JDK without that field
// gets object arrays reported with a null class (named "unknown[]").
//
// A clone, on JDKs where it would lose its tag, is tagged at its VM-made
// object's event instead (clone_tagging.h). With heap sampling only a clone
// whose allocation was sampled is: the VM-made object's event comes for
// every clone.
//
// JDK 17 keeps, for a thread that already had a sample point when sampling
// was switched on, that old random point (about 512 KiB on average): until
// the thread has allocated that much, none of its allocations is reported.
// The VMInit thread (main) is such a thread, so at VMInit it allocates
// throw-away arrays until the callback sees one of them; from then on every
// allocation of main is reported. With heap sampling an allocation is
// reported at random points anyway, and the old point is as good as any: no
// arming then.
#include "jvmti/objects/allocation_events.h"

#include <limits>

#include "base/jni_helpers.h"
#include "jvmti/classes/class_announce.h"
#include "jvmti/classes/class_tag_cache.h"
#include "jvmti/event_control.h"
#include "jvmti/host_state.h"
#include "jvmti/host_stats.h"
#include "jvmti/stacks/callback_walks.h"
#include "jvmti/objects/allocation_tag_maps.h"
#include "jvmti/objects/clone_tagging.h"
#include "jvmti/objects/heap_sampling.h"
#include "jvmti/objects/tag_gate.h"
#include "jvmti/objects/tag_ids.h"

namespace {
jfieldID g_ComponentTypeField = nullptr;
jlong g_ClassClassTag = 0;  // the tag of java.lang.Class

thread_local bool t_AllocationsHidden = false;
thread_local bool t_AllocationSeen = false;
// With heap sampling: this thread's clone being made was sampled, and is to
// be reported at its VM-made object's event.
thread_local bool t_SampledClonePending = false;

constexpr jsize kArmingChunk = 256 * 1024;
constexpr jsize kArmingLimit = 64 * 1024 * 1024;

jint clampSize(jlong size) {
    return size > std::numeric_limits<jint>::max() ? std::numeric_limits<jint>::max()
                                                   : static_cast<jint>(size);
}

// The class id of an object array: its element class's tag.
jobjectID elementClassId(JNIEnv* env, jclass arrayClass) {
    if (!g_ComponentTypeField) return nullptr;
    jobject element = env->GetObjectField(arrayClass, g_ComponentTypeField);
    if (!element) return nullptr;
    jobjectID id = idOfTag(cachedClassTag(env, static_cast<jclass>(element)));
    env->DeleteLocalRef(element);
    return id;
}

// afterCopy: the VM-made object's event, which comes once a clone is whole.
void deliverAllocation(JNIEnv* env, jobject object, jclass klass, jlong size, bool afterCopy) {
    THostCallbackScope scope(env);
    bool cloneable = false;
    jlong ownClassTag = cachedClassTag(env, klass, &cloneable);
    if (ownClassTag == g_ClassClassTag) return;
    if (cloneTaggingOn() && cloneable && !afterCopy && madeByClone()) {
        t_SampledClonePending = true;
        return;
    }
    jint code = basicTypeOfTag(ownClassTag);
    jobjectID classId = idOfTag(ownClassTag);
    if (code == JVMPI_CLASS) classId = elementClassId(env, klass);
    if (code >= JVMPI_BOOLEAN) classId = nullptr;  // primitive arrays: the code says it all
    TAllocationTag tagging = newAllocationTag();
    jlong tag = tagging.tag;
    {
        TTaggingSection section;
        if (!section.open() || tagging.map->SetTag(object, tag) != JVMTI_ERROR_NONE) return;
        section.countAllocationTag();
    }
    JVMPI_Event event{};
    event.event_type = JVMPI_EVENT_OBJECT_ALLOC;
    event.env_id = env;
    event.u.obj_alloc.class_id = classId;
    event.u.obj_alloc.is_array = code;
    event.u.obj_alloc.size = clampSize(size);
    event.u.obj_alloc.obj_id = idOfTag(tag);
    deliverEvent(event);
    countDeliveredAllocation(env);
}
}  // namespace

void JNICALL onSampledObjectAlloc(jvmtiEnv*, JNIEnv* env, jthread, jobject object, jclass klass, jlong size) {
    t_AllocationSeen = true;
    if (t_AllocationsHidden || !g_HostInitDelivered.load(std::memory_order_acquire)) return;
    if (!agentWants(JVMPI_EVENT_OBJECT_ALLOC)) return;
    deliverAllocation(env, object, klass, size, false);
}

void JNICALL onVmObjectAlloc(jvmtiEnv*, JNIEnv* env, jthread, jobject object, jclass klass, jlong size) {
    if (!cloneTaggingOn() || t_AllocationsHidden || !g_HostInitDelivered.load(std::memory_order_acquire))
        return;
    if (!agentWants(JVMPI_EVENT_OBJECT_ALLOC) || !madeByClone()) return;
    bool sampled = t_SampledClonePending;
    t_SampledClonePending = false;
    if (heapSamplingInterval() > 0 && !sampled) return;
    deliverAllocation(env, object, klass, size, true);
}

void prepareAllocationEvents(JNIEnv* env) {
    jclass classClass = env->FindClass("java/lang/Class");
    if (!classClass) {
        clearPendingException(env);
        return;
    }
    g_ClassClassTag = classTag(env, classClass);
    g_ComponentTypeField = env->GetFieldID(classClass, "componentType", "Ljava/lang/Class;");
    if (clearPendingException(env)) g_ComponentTypeField = nullptr;
    env->DeleteLocalRef(classClass);
    prepareCloneTagging(env);
}

void armAllocationSampling(JNIEnv* env) {
    if (!agentWants(JVMPI_EVENT_OBJECT_ALLOC) || heapSamplingInterval() > 0) return;
    t_AllocationSeen = false;
    for (jsize total = 0; !t_AllocationSeen && total < kArmingLimit; total += kArmingChunk) {
        jbyteArray waste = env->NewByteArray(kArmingChunk);
        clearPendingException(env);
        if (waste) env->DeleteLocalRef(waste);
    }
}

void setAllocationsHidden(bool hidden) {
    t_AllocationsHidden = hidden;
}

bool allocationsHidden() {
    return t_AllocationsHidden;
}
