#include "jvmti/attach/schedule_thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "agent/profiling_control.h"
#include "jvmti/attach/agent_properties.h"
#include "jvmti/attach/profiling_state.h"
#include "jvmti/attach/status_line.h"
#include "jvmti/frontend/frontend_calls.h"
#include "jvmti/host_state.h"
#include "jvmti/objects/allocation_events.h"
#include "jvmti/threads/system_threads.h"

namespace {
constexpr auto kStatusPeriod = std::chrono::seconds(1);

// A condition variable needs a std::mutex; it is a leaf, never held across
// a call into the JVM.
struct TSchedule {
    std::mutex lock;
    std::condition_variable woken;
    bool wake = false;
};

TSchedule& schedule() {
    static TSchedule* const shared = new TSchedule();
    return *shared;
}

std::atomic<bool> g_Started{false};
std::atomic<bool> g_Ending{false};

bool ending() {
    return g_Ending.load(std::memory_order_acquire) || g_HostDead.load(std::memory_order_acquire);
}

// Sleeps for the period while profiling runs, or until woken while it is
// stopped. True when woken.
bool sleepUntilDue(bool running) {
    std::unique_lock<std::mutex> lock(schedule().lock);
    auto isWoken = [] { return schedule().wake; };
    bool woken = running ? schedule().woken.wait_for(lock, kStatusPeriod, isWoken)
                         : (schedule().woken.wait(lock, isWoken), true);
    schedule().wake = false;
    return woken;
}

void runSchedule(void*) {
    JNIEnv* env = hostCurrentEnv();
    if (!env) return;
    setAllocationsHidden(true);
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    while (!ending()) {
        bool running = profilingState().running;
        if (sleepUntilDue(running)) last = std::chrono::steady_clock::now();
        if (ending()) return;
        if (!profilingState().running) continue;
        refreshStatus(env);
        int64_t interval = frontEndSnapshotIntervalMillis(env);
        auto now = std::chrono::steady_clock::now();
        if (interval > 0 && now - last >= std::chrono::milliseconds(interval)) {
            last = now;
            // The front end tells a snapshot it could not write; the next is tried all the same.
            frontEndSnapshot(env);
        }
    }
}
}  // namespace

void startScheduleThread() {
    if (g_Started.exchange(true)) return;
    hostCreateSystemThread(const_cast<char*>("QELT schedule"), JVMPI_NORMAL_PRIORITY, runSchedule);
}

void wakeScheduleThread() {
    {
        std::lock_guard<std::mutex> lock(schedule().lock);
        schedule().wake = true;
    }
    schedule().woken.notify_one();
}

void endSchedule() {
    g_Ending.store(true, std::memory_order_release);
    wakeScheduleThread();
}

void refreshStatus(JNIEnv* env) {
    std::string fields = statusFields(profilingState(), profilingCounts(), frontEndStatusFields(env));
    setAgentProperty(env, "qelt.trace.status", fields);
}
