/*
 * Makes the JVM post the ObjectFree events it holds back after a collection. The collection
 * callback sets a flag under a raw monitor and notifies; the flusher thread wakes, clears the flag
 * and starts a minimal heap walk. settlePendingFrees does the same walk on its caller's thread,
 * then waits until the times stored by noteFreeArrived stop advancing. Without the global
 * reference made by startFreeFlusher, neither walks.
 */
#include "jvmti/pending_frees.h"

#include <time.h>

#include <atomic>
#include <cstdint>

#include "jvmti/event_control.h"
#include "jvmti/host_state.h"
#include "jvmti/system_threads.h"

namespace {
// The service thread posts a batch without pauses (thousands a
// millisecond); a gap this long means it is done.
constexpr int64_t kQuietNs = 20'000'000;
constexpr int64_t kSettleLimitNs = 2'000'000'000;
constexpr int64_t kPollNs = 2'000'000;

jobject g_WalkStart = nullptr;  // a global reference to java.lang.Object's class
std::atomic<jrawMonitorID> g_CollectionDone{nullptr};
bool g_FreesPending = false;  // under g_CollectionDone
std::atomic<int64_t> g_LastFreeNs{0};

int64_t nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

jint JNICALL followNothing(jvmtiHeapReferenceKind, const jvmtiHeapReferenceInfo*, jlong, jlong, jlong, jlong*,
                           jlong*, jint, void*) {
    // Returning 0 tells JVMTI not to follow the reference further, so the walk stays small
    // whatever the heap's size.
    return 0;
}

bool wanted() {
    return g_WalkStart && agentWants(JVMPI_EVENT_OBJECT_FREE) && !g_HostDead.load(std::memory_order_acquire);
}

void flushPendingFrees() {
    if (!wanted()) return;
    jvmtiHeapCallbacks callbacks{};
    callbacks.heap_reference_callback = followNothing;
    g_HostJvmti->FollowReferences(0, nullptr, g_WalkStart, &callbacks, nullptr);
}

void flusherLoop(void*) {
    jrawMonitorID monitor = g_CollectionDone.load(std::memory_order_acquire);
    for (;;) {
        g_HostJvmti->RawMonitorEnter(monitor);
        while (!g_FreesPending) g_HostJvmti->RawMonitorWait(monitor, 0);
        // Cleared before the flush, so a collection that finishes during it sets the flag again
        // and gets its own flush.
        g_FreesPending = false;
        // Released before the walk: the collection callback needs this monitor while the JVM is
        // stopped, and must not wait for a flush.
        g_HostJvmti->RawMonitorExit(monitor);
        flushPendingFrees();
    }
}
}  // namespace

void startFreeFlusher(JNIEnv* env) {
    if (!agentWants(JVMPI_EVENT_OBJECT_FREE)) return;
    jclass objectClass = env->FindClass("java/lang/Object");
    if (!objectClass) {
        env->ExceptionClear();
        return;
    }
    g_WalkStart = env->NewGlobalRef(objectClass);
    env->DeleteLocalRef(objectClass);
    jrawMonitorID monitor = nullptr;
    if (!g_WalkStart || g_HostJvmti->CreateRawMonitor("Quarnel collections", &monitor) != JVMTI_ERROR_NONE)
        return;
    g_CollectionDone.store(monitor, std::memory_order_release);
    if (hostCreateSystemThread(const_cast<char*>("Quarnel free flusher"), JVMTI_THREAD_NORM_PRIORITY,
                               flusherLoop) != JVMPI_SUCCESS)
        return;
    // Enabled last, once the monitor is published and the flusher thread has been created.
    g_HostJvmti->SetEventNotificationMode(JVMTI_ENABLE, JVMTI_EVENT_GARBAGE_COLLECTION_FINISH, nullptr);
}

void settlePendingFrees() {
    if (!wanted()) return;
    flushPendingFrees();
    int64_t start = nowNs();
    // If the last free came 5 ms after the start, the wait ends at about 25 ms; a steady stream of
    // frees ends it at 2 s.
    while (nowNs() - g_LastFreeNs.load(std::memory_order_relaxed) < kQuietNs &&
           nowNs() - start < kSettleLimitNs) {
        timespec pause{0, kPollNs};
        nanosleep(&pause, nullptr);
    }
}

void noteFreeArrived() {
    g_LastFreeNs.store(nowNs(), std::memory_order_relaxed);
}

void JNICALL onGarbageCollectionFinish(jvmtiEnv*) {
    jrawMonitorID monitor = g_CollectionDone.load(std::memory_order_acquire);
    if (!monitor) return;
    g_HostJvmti->RawMonitorEnter(monitor);
    g_FreesPending = true;
    g_HostJvmti->RawMonitorNotify(monitor);
    g_HostJvmti->RawMonitorExit(monitor);
}
