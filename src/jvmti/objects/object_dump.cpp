#include "jvmti/objects/object_dump.h"

#include <jvmti.h>

#include <cstring>

#include "jvmti/event_control.h"
#include "jvmti/host_state.h"
#include "jvmti/objects/monitor_events.h"
#include "jvmti/objects/object_tags.h"
#include "jvmti/objects/tag_ids.h"

namespace {
// The class tag of the object with this tag, or 0 when no live object has
// it. The monitor of the event in delivery is at hand; any other object is
// looked up among the tagged ones, and its class only read: announcing a
// class here would take the class lock inside the agent's monitor lock.
jlong classTagOf(JNIEnv* env, jlong tag) {
    TCurrentMonitor monitor = currentMonitor();
    if (tag != 0 && tag == monitor.tag) return monitor.classTag;
    jobject object = taggedObject(env, tag);
    if (!object) return 0;
    jclass klass = env->GetObjectClass(object);
    jlong found = existingTag(klass);
    env->DeleteLocalRef(klass);
    env->DeleteLocalRef(object);
    return found;
}

jint deliverDump(JNIEnv* env, jobjectID objectId) {
    jlong classTag = classTagOf(env, tagOfId(objectId));
    if (classTag == 0) return JVMPI_FAIL;
    std::vector<char> record = objectDumpRecord(objectId, idOfTag(classTag));
    JVMPI_Event event{};
    event.event_type = JVMPI_EVENT_OBJECT_DUMP | JVMPI_REQUESTED_EVENT;
    event.env_id = env;
    event.u.object_dump.data_len = static_cast<jint>(record.size());
    event.u.object_dump.data = record.data();
    deliverEvent(event);
    return JVMPI_SUCCESS;
}
}  // namespace

std::vector<char> objectDumpRecord(jobjectID objectId, jobjectID classId) {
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
