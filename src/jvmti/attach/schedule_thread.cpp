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
constexpr std::chrono::milliseconds kStatusPeriod{1000};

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
// stopped.
void sleepUntilDue(bool running, std::chrono::milliseconds period) {
    std::unique_lock<std::mutex> lock(schedule().lock);
    auto isWoken = [] { return schedule().wake; };
    if (running) {
        schedule().woken.wait_for(lock, period, isWoken);
    } else {
        schedule().woken.wait(lock, isWoken);
    }
    schedule().wake = false;
}

void runSchedule(void*) {
    JNIEnv* env = hostCurrentEnv();
    if (!env) return;
    setAllocationsHidden(true);
    // The front end counts the snapshots' due times from each start; this only wakes in time for them.
    std::chrono::milliseconds period = kStatusPeriod;
    while (!ending()) {
        sleepUntilDue(profilingState().running, period);
        if (ending()) return;
        period = kStatusPeriod;
        if (!profilingState().running) continue;
        refreshStatus(env);
        int64_t untilDue = frontEndTakeDueSnapshot(env);
        if (untilDue >= 0 && untilDue < kStatusPeriod.count()) period = std::chrono::milliseconds(untilDue);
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
