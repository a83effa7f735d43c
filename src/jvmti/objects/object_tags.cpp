// Two threads that tag the same untagged object at once may both set a tag;
// the later one stays. Only objects that several threads can meet are
// tagged this way (monitors, threads); a new object is tagged by the thread
// that allocated it alone.
#include "jvmti/objects/object_tags.h"

#include "jvmti/classes/class_announce.h"
#include "jvmti/classes/marker_class.h"
#include "jvmti/host_state.h"
#include "jvmti/jvmti_memory.h"
#include "jvmti/objects/allocation_tag_maps.h"
#include "jvmti/objects/tag_gate.h"
#include "jvmti/objects/tag_ids.h"

jlong existingTag(jobject object) {
    jlong tag = 0;
    if (!object || g_HostJvmti->GetTag(object, &tag) != JVMTI_ERROR_NONE) return 0;
    return tag;
}

jlong existingObjectTag(jobject object) {
    if (!object) return 0;
    for (int map = 0; map < allocationTagMapCount(); ++map) {
        jlong tag = 0;
        if (allocationTagMap(map)->GetTag(object, &tag) == JVMTI_ERROR_NONE && tag != 0) return tag;
    }
    return 0;
}

jlong objectTag(jobject object) {
    if (!object) return 0;
    jlong tag = existingObjectTag(object);
    if (tag != 0) return tag;
    tag = newTag();
    TTaggingSection section;
    if (!section.open()) return 0;
    return g_HostJvmti->SetTag(object, tag) == JVMTI_ERROR_NONE ? tag : 0;
}

jobject taggedObject(JNIEnv* env, jlong tag) {
    if (tag == 0) return nullptr;
    jint count = 0;
    TJvmtiMemory<jobject> objects;
    jvmtiEnv* map = isAllocationTag(tag) ? mapOfAllocationTag(tag) : g_HostJvmti;
    if (map->GetObjectsWithTags(1, &tag, &count, objects.out(), nullptr) != JVMTI_ERROR_NONE)
        return nullptr;
    for (jint i = 1; i < count; ++i) env->DeleteLocalRef(objects.get()[i]);
    return count > 0 ? objects.get()[0] : nullptr;
}

jobjectID hostGetMethodClass(jmethodID method) {
    if (isCutMarker(method)) return cutMarkerClassId();
    JNIEnv* env = hostCurrentEnv();
    jclass owner = nullptr;
    if (!env || g_HostJvmti->GetMethodDeclaringClass(method, &owner) != JVMTI_ERROR_NONE) return nullptr;
    jobjectID id = idOfTag(classTag(env, owner));
    env->DeleteLocalRef(owner);
    return id;
}

jobject hostObjectIdToObject(jobjectID id) {
    if (isCutMarkerClass(id)) return nullptr;  // no object: the host's own class
    JNIEnv* env = hostCurrentEnv();
    return env ? taggedObject(env, tagOfId(id)) : nullptr;
}

jobjectID hostObjectToObjectId(jobject object) {
    return idOfTag(objectTag(object));
}
