/*
 * Recognises the sampler's monitor by name as it is created and turns waits on it into sleeps
 * until fixed points in time, until the schedule is ended.
 */
#include "jvmti/sampler_schedule.h"

#include <errno.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "jvmti/monotonic_clock.h"

namespace {
const char kNotifyMonitorName[] = "___Notify monitor";
std::atomic<JVMPI_RawMonitor> g_CycleMonitor{nullptr};
std::atomic<bool> g_ScheduleEnded{false};
int64_t g_NextCycleNs = 0;  // the sampler's alone

// The deadline is absolute, so a sleep cut short by a signal resumes without lengthening the
// pause.
void sleepUntil(int64_t deadlineNs) {
    timespec until{static_cast<time_t>(deadlineNs / 1'000'000'000), static_cast<long>(deadlineNs % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}
}  // namespace

void noteRawMonitorName(JVMPI_RawMonitor monitor, const char* name) {
    if (monitor && name && std::strcmp(name, kNotifyMonitorName) == 0)
        g_CycleMonitor.store(monitor, std::memory_order_release);
}

bool waitsOnSchedule(JVMPI_RawMonitor monitor) {
    return monitor && monitor == g_CycleMonitor.load(std::memory_order_acquire) &&
           !g_ScheduleEnded.load(std::memory_order_acquire);
}

void endSteadySchedule() {
    g_ScheduleEnded.store(true, std::memory_order_release);
}

// With a period of 1 ms and a previous point at 10 ms, now at 13.5 gives 11, already past, so
// there is no sleep; now at 31 lags by 21 and gives 32.
int64_t nextCycleDeadline(int64_t now, int64_t previous, int64_t period) {
    bool offSchedule = previous == 0 || now - previous > kMostCycleLagNs || previous - now > period;
    return offSchedule ? now + period : previous + period;
}

void waitForNextCycle(jlong milliseconds) {
    // Zero or less counts as 1 ms, so the schedule always moves forward.
    int64_t period = static_cast<int64_t>(milliseconds > 0 ? milliseconds : 1) * 1'000'000;
    int64_t now = monotonicNs();
    g_NextCycleNs = nextCycleDeadline(now, g_NextCycleNs, period);
    if (g_NextCycleNs > now) sleepUntil(g_NextCycleNs);
}
