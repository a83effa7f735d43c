/*
 * Keeps one process-wide record under one lock: the note functions write it as profiling starts
 * and stops, and readers get a copy, so they can go on using it with no lock held.
 */
#include "jvmti/attach/profiling_state.h"

#include <time.h>

#include "base/tmutex.h"

namespace {
struct TGuardedState {
    TMutex lock;
    TProfilingState state QUARNEL_GUARDED_BY(lock);
};

TGuardedState& guarded() {
    // Made on first use and never deleted, so a thread still running while the process exits finds
    // it intact.
    static TGuardedState* const state = new TGuardedState();
    return *state;
}
}  // namespace

int64_t wallClockMillis() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

TProfilingState profilingState() {
    CLocker<TMutex> lock(guarded().lock);
    return guarded().state;
}

void noteProfilingStarted(const std::string& options, const std::string& settings, bool byAttach,
                          int32_t heapSampling, const std::string& client) {
    CLocker<TMutex> lock(guarded().lock);
    TProfilingState& state = guarded().state;
    state.running = true;
    // Stays true once set: a start after a stop passes false, yet the agent still came in by
    // attach.
    state.byAttach = state.byAttach || byAttach;
    state.sinceMillis = wallClockMillis();
    state.options = options;
    state.settings = settings;
    state.heapSampling = heapSampling;
    state.client = client;
}

void noteProfilingStopped() {
    CLocker<TMutex> lock(guarded().lock);
    // The last start's options and client are kept, so a status after the stop can still show the
    // options.
    guarded().state.running = false;
    guarded().state.sinceMillis = wallClockMillis();
}
