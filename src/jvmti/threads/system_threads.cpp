/*
 * Starts the host's own threads as JVMTI agent threads and remembers their objects, so that they
 * can be told from the program's. Until `live` is set a request is only queued;
 * startQueuedSystemThreads sets it and starts the queue, and later requests start at once. A start
 * makes a java.lang.Thread, lists it in `started`, then calls RunAgentThread.
 */
#include "jvmti/threads/system_threads.h"

#include <jvmti.h>

#include <string>
#include <vector>

#include "base/jni_helpers.h"
#include "base/tmutex.h"
#include "jvmti/host_state.h"

namespace {
struct TThreadRequest {
    std::string name;
    jint priority;
    void (*body)(void*);
};

// Both lists are read and written under the one leaf lock, and copied out
// before any JNI call is made with what they hold.
struct TSystemThreads {
    TMutex lock;
    std::vector<TThreadRequest> queued QUARNEL_GUARDED_BY(lock);
    std::vector<jthread> started QUARNEL_GUARDED_BY(lock);  // global references, kept for good
    bool live QUARNEL_GUARDED_BY(lock) = false;             // VMInit has started the queue
};

TSystemThreads& systemThreads() {
    // Never destroyed, so threads still running while the process exits find the lock and lists
    // intact.
    static TSystemThreads* const threads = new TSystemThreads();
    return *threads;
}

// Owns the request: `body` is copied out first, since the request is deleted before the call,
// which may last as long as the thread.
void JNICALL runBody(jvmtiEnv*, JNIEnv*, void* request) {
    auto body = static_cast<TThreadRequest*>(request)->body;
    delete static_cast<TThreadRequest*>(request);
    body(nullptr);
}

// A new, unstarted java.lang.Thread with this name, as a global reference.
jthread newThreadObject(JNIEnv* env, const std::string& name) {
    jclass threadClass = env->FindClass("java/lang/Thread");
    if (clearPendingException(env) || !threadClass) return nullptr;
    jmethodID constructor = env->GetMethodID(threadClass, "<init>", "(Ljava/lang/String;)V");
    // Each step runs only if the one before gave a result, so no object is made while the
    // exception of a failed step is pending.
    jstring javaName = constructor ? env->NewStringUTF(name.c_str()) : nullptr;
    jobject thread = javaName ? env->NewObject(threadClass, constructor, javaName) : nullptr;
    jthread global =
        (!clearPendingException(env) && thread) ? static_cast<jthread>(env->NewGlobalRef(thread)) : nullptr;
    if (thread) env->DeleteLocalRef(thread);
    if (javaName) env->DeleteLocalRef(javaName);
    env->DeleteLocalRef(threadClass);
    return global;
}

jint clampPriority(jint priority) {
    // The constants are 1 and 10: a priority of 0 becomes 1, and 15 becomes 10.
    if (priority < JVMTI_THREAD_MIN_PRIORITY) return JVMTI_THREAD_MIN_PRIORITY;
    if (priority > JVMTI_THREAD_MAX_PRIORITY) return JVMTI_THREAD_MAX_PRIORITY;
    return priority;
}

jint startSystemThread(JNIEnv* env, const TThreadRequest& request) {
    if (!env) return JVMPI_FAIL;
    jthread thread = newThreadObject(env, request.name);
    if (!thread) return JVMPI_FAIL;
    {
        // Listed before it starts: its ThreadStart may come before
        // RunAgentThread returns.
        CLocker<TMutex> lock(systemThreads().lock);
        systemThreads().started.push_back(thread);
    }
    // A copy of its own, because the caller's request may be gone before the new thread reads it;
    // runBody frees it, or this function when the start fails.
    auto* handed = new TThreadRequest(request);
    if (g_HostJvmti->RunAgentThread(thread, runBody, handed, clampPriority(request.priority)) !=
        JVMTI_ERROR_NONE) {
        delete handed;
        return JVMPI_FAIL;
    }
    return JVMPI_SUCCESS;
}
}  // namespace

jint hostCreateSystemThread(char* name, jint priority, void (*body)(void*)) {
    if (!body) return JVMPI_FAIL;
    TThreadRequest request{name ? name : "", priority, body};
    {
        CLocker<TMutex> lock(systemThreads().lock);
        // Tested and queued under one hold of the lock, so a request cannot land in `queued` after
        // startQueuedSystemThreads has emptied it.
        if (!systemThreads().live) {
            systemThreads().queued.push_back(request);
            return JVMPI_SUCCESS;
        }
    }
    return startSystemThread(hostCurrentEnv(), request);
}

void startQueuedSystemThreads(JNIEnv* env) {
    std::vector<TThreadRequest> queued;
    {
        CLocker<TMutex> lock(systemThreads().lock);
        queued.swap(systemThreads().queued);
        systemThreads().live = true;
    }
    // Outside the lock, which startSystemThread takes itself.
    for (const TThreadRequest& request : queued) startSystemThread(env, request);
}

bool isSystemThread(JNIEnv* env, jthread thread) {
    std::vector<jthread> started;
    {
        CLocker<TMutex> lock(systemThreads().lock);
        started = systemThreads().started;
    }
    // Different references may name one object, so they are compared through JNI and not with ==.
    for (jthread known : started)
        if (env->IsSameObject(known, thread)) return true;
    return false;
}
