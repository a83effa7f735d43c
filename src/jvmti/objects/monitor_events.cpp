#include "jvmti/objects/monitor_events.h"

#include "jvmti/classes/class_announce.h"
#include "jvmti/event_control.h"
#include "jvmti/objects/object_tags.h"
#include "jvmti/objects/tag_ids.h"
#include "jvmti/threads/thread_events.h"

namespace {
thread_local TCurrentMonitor t_Monitor;

void deliverMonitorEvent(jint eventType, JNIEnv* env, jobject object, jlong timeout) {
    if (!agentWants(eventType)) return;
    // The object's class is tagged (and announced, if new) here, before the
    // agent's monitor lock is taken, for the dump it will ask for.
    jlong tag = objectTag(object);
    jclass klass = env->GetObjectClass(object);
    jlong ownClassTag = classTag(env, klass);
    env->DeleteLocalRef(klass);
    JVMPI_Event event{};
    event.event_type = eventType;
    event.env_id = env;
    event.u.monitor_wait.object = idOfTag(tag);
    event.u.monitor_wait.timeout = timeout;
    t_Monitor = {tag, ownClassTag};
    deliverEvent(event);
    t_Monitor = {};
}
}  // namespace

void JNICALL onMonitorWait(jvmtiEnv*, JNIEnv* env, jthread thread, jobject object, jlong timeout) {
    adoptRunningThread(env, thread);
    deliverMonitorEvent(JVMPI_EVENT_MONITOR_WAIT, env, object, timeout);
}

void JNICALL onMonitorWaited(jvmtiEnv*, JNIEnv* env, jthread thread, jobject object, jboolean) {
    adoptRunningThread(env, thread);
    // JVMPI's waited event carried no time-out of its own.
    deliverMonitorEvent(JVMPI_EVENT_MONITOR_WAITED, env, object, 0);
}

TCurrentMonitor currentMonitor() {
    return t_Monitor;
}
