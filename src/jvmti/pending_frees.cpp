#include "jvmti/pending_frees.h"

#include <atomic>

#include "jvmti/event_control.h"
#include "jvmti/host_state.h"
#include "jvmti/system_threads.h"

namespace {
std::atomic<jrawMonitorID> g_CollectionDone{nullptr};
bool g_FreesPending = false;  // under g_CollectionDone

void flusherLoop(void*) {
    jrawMonitorID monitor = g_CollectionDone.load(std::memory_order_acquire);
    for (;;) {
        g_HostJvmti->RawMonitorEnter(monitor);
        while (!g_FreesPending) g_HostJvmti->RawMonitorWait(monitor, 0);
        g_FreesPending = false;
        g_HostJvmti->RawMonitorExit(monitor);
        flushPendingFrees();
    }
}
}  // namespace

void flushPendingFrees() {
    if (!agentWants(JVMPI_EVENT_OBJECT_FREE) || g_HostDead.load(std::memory_order_acquire)) return;
    g_HostJvmti->SetEventNotificationMode(JVMTI_ENABLE, JVMTI_EVENT_OBJECT_FREE, nullptr);
}

void startFreeFlusher() {
    if (!agentWants(JVMPI_EVENT_OBJECT_FREE)) return;
    jrawMonitorID monitor = nullptr;
    if (g_HostJvmti->CreateRawMonitor("Quarnel collections", &monitor) != JVMTI_ERROR_NONE) return;
    g_CollectionDone.store(monitor, std::memory_order_release);
    if (hostCreateSystemThread(const_cast<char*>("Quarnel free flusher"), JVMTI_THREAD_NORM_PRIORITY,
                               flusherLoop) != JVMPI_SUCCESS)
        return;
    g_HostJvmti->SetEventNotificationMode(JVMTI_ENABLE, JVMTI_EVENT_GARBAGE_COLLECTION_FINISH, nullptr);
}

void JNICALL onGarbageCollectionFinish(jvmtiEnv*) {
    jrawMonitorID monitor = g_CollectionDone.load(std::memory_order_acquire);
    if (!monitor) return;
    g_HostJvmti->RawMonitorEnter(monitor);
    g_FreesPending = true;
    g_HostJvmti->RawMonitorNotify(monitor);
    g_HostJvmti->RawMonitorExit(monitor);
}
