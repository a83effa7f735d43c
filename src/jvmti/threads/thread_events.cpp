// Threads that were running before VMInit and never had a callback of
// their own (Reference Handler, Finalizer, Signal Dispatcher) have no known
// JNIEnv*, so they get no record until their first event: a made-up key
// would never match the env the agent compares with. On a JVM the host was
// loaded into while it ran, they are adopted (thread_adoption.h).
#include "jvmti/threads/thread_events.h"

#include <string>

#include "jvmti/classes/class_tag_cache.h"
#include "jvmti/event_control.h"
#include "jvmti/frontend/frontend_class.h"
#include "jvmti/host_state.h"
#include "jvmti/objects/object_tags.h"
#include "jvmti/objects/tag_ids.h"
#include "jvmti/stacks/callback_walks.h"
#include "jvmti/threads/system_threads.h"
#include "jvmti/threads/thread_table.h"

namespace {
std::string threadName(JNIEnv* env, jthread thread) {
    jvmtiThreadInfo info{};
    if (g_HostJvmti->GetThreadInfo(thread, &info) != JVMTI_ERROR_NONE) return std::string();
    std::string name = info.name ? info.name : "";
    if (info.name) g_HostJvmti->Deallocate(reinterpret_cast<unsigned char*>(info.name));
    if (info.thread_group) env->DeleteLocalRef(info.thread_group);
    if (info.context_class_loader) env->DeleteLocalRef(info.context_class_loader);
    return name;
}

// `env` is the thread's key; the JNI calls are made with the caller's own,
// which is the thread's except for an adopted one.
void deliverThreadStart(JNIEnv* env, jthread thread, JNIEnv* callerEnv) {
    std::string name = threadName(callerEnv, thread);
    noteThreadName(env, name);
    // The agent reads the name and the env; the group names are not known
    // to it and are given empty.
    char noGroup[] = "";
    JVMPI_Event event{};
    event.event_type = JVMPI_EVENT_THREAD_START;
    event.env_id = env;
    event.u.thread_start.thread_name = &name[0];
    event.u.thread_start.group_name = noGroup;
    event.u.thread_start.parent_name = noGroup;
    event.u.thread_start.thread_id = idOfTag(objectTag(thread));
    event.u.thread_start.thread_env_id = env;
    deliverIfWanted(event);
}
}  // namespace

void announceCurrentThread(JNIEnv* env, jthread thread) {
    if (!addThreadEntry(env, thread)) return;
    deliverThreadStart(env, thread, env);
}

void announceAdoptedThread(JNIEnv* env, jthread thread, JNIEnv* callerEnv) {
    deliverThreadStart(env, thread, callerEnv);
}

void adoptRunningThread(JNIEnv* env, jthread thread) {
    if (hasThreadEntry(env) || isSystemThread(env, thread)) return;
    announceCurrentThread(env, thread);
}

void JNICALL onThreadStart(jvmtiEnv*, JNIEnv* env, jthread thread) {
    if (isSystemThread(env, thread)) return;
    announceCurrentThread(env, thread);
}

void JNICALL onThreadEnd(jvmtiEnv*, JNIEnv* env, jthread) {
    forgetClassTags(env);
    if (threadEndFindsEntry(env)) {
        // First of all: from here on the thread may go at any moment.
        forgetOwnTickCell();
        closeSignals(env);
        endThreadCpuTime(env);
        // The agent finishes with the thread before its reference may go.
        deliverThreadEvent(JVMPI_EVENT_THREAD_END, env);
        removeThreadEntry(env);
    }
    // Once the thread is no longer sampled: a sample of the front end's
    // call, with none of the thread's own frames under it, would start the
    // thread's call tree over.
    noteMainMayHaveEnded(env);
}
