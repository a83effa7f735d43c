/*
 * Answers the agent's request for an object dump by resolving the id to a live object, finding its
 * class tag and delivering a small record during the request itself. A thread-local note of one
 * monitor lets an object be found without a search among the tagged ones.
 */
#include "jvmti/object_dump.h"

#include <jvmti.h>

#include <cstring>

#include "jvmti/class_announce.h"
#include "jvmti/event_control.h"
#include "jvmti/host_state.h"
#include "jvmti/object_tags.h"
#include "jvmti/tag_ids.h"

namespace {
struct TCurrentMonitor {
    jlong tag = 0;
    jobject object = nullptr;
};
thread_local TCurrentMonitor t_Monitor;

// The monitor of the event in delivery is at hand; any other object is
// looked up among the tagged ones.
jobject objectWithTag(JNIEnv* env, jlong tag) {
    // A new reference is made because deliverDump deletes what it gets, and the noted one belongs
    // to whoever set it. Tag 0 is excluded as it marks an empty note.
    if (tag != 0 && tag == t_Monitor.tag) return env->NewLocalRef(t_Monitor.object);
    return taggedObject(env, tag);
}

jint deliverDump(JNIEnv* env, jobjectID objectId) {
    jlong tag = tagOfId(objectId);
    jobject object = objectWithTag(env, tag);
    if (!object) return JVMPI_FAIL;
    jclass klass = env->GetObjectClass(object);
    jobjectID classId = idOfTag(classTag(env, klass));
    env->DeleteLocalRef(klass);
    env->DeleteLocalRef(object);
    std::vector<char> record = objectDumpRecord(objectId, classId);
    JVMPI_Event event{};
    event.event_type = JVMPI_EVENT_OBJECT_DUMP | JVMPI_REQUESTED_EVENT;
    event.env_id = env;
    event.u.object_dump.data_len = static_cast<jint>(record.size());
    // The event borrows the local vector's buffer, so the data is valid only until deliverEvent
    // returns.
    event.u.object_dump.data = record.data();
    deliverEvent(event);
    return JVMPI_SUCCESS;
}
}  // namespace

std::vector<char> objectDumpRecord(jobjectID objectId, jobjectID classId) {
    // With 8-byte ids the record has 17 bytes: the kind at 0, the object id at 1 and the class id
    // at 9. The ids are unaligned, hence memcpy.
    std::vector<char> record(1 + 2 * sizeof(jobjectID));
    record[0] = static_cast<char>(JVMPI_GC_INSTANCE_DUMP);
    std::memcpy(&record[1], &objectId, sizeof objectId);
    std::memcpy(&record[1 + sizeof objectId], &classId, sizeof classId);
    return record;
}

jint hostRequestEvent(jint eventType, void* arg) {
    if (eventType != JVMPI_EVENT_OBJECT_DUMP) return JVMPI_NOT_AVAILABLE;
    JNIEnv* env = hostCurrentEnv();
    if (!env || !arg) return JVMPI_FAIL;
    return deliverDump(env, static_cast<jobjectID>(arg));
}

void setCurrentMonitor(jlong tag, jobject object) {
    // The reference is stored as given, so clearCurrentMonitor must run on this thread before it
    // expires.
    t_Monitor = {tag, object};
}

void clearCurrentMonitor() {
    t_Monitor = {};
}
