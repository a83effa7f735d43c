// Where profiling stands, as the host's commands left it: running or
// stopped, since when, with which options, and how the agent came in.
#ifndef QUARNEL_JVMTI_ATTACH_PROFILING_STATE_H
#define QUARNEL_JVMTI_ATTACH_PROFILING_STATE_H

#include <cstdint>
#include <string>

struct TProfilingState {
    bool running = false;
    bool byAttach = false;    // loaded into a running JVM, not at its start
    int64_t sinceMillis = 0;  // of the last start or stop, wall clock
    std::string options;      // "<mask>,<depth>,<sampling>"
    std::string settings;     // the start's key=value fields
    int32_t heapSampling = 0; // bytes between sampled allocations; 0 for every one
    std::string client;       // the pid of the quarnel profile that started it, or ""
};

TProfilingState profilingState();
void noteProfilingStarted(const std::string& options, const std::string& settings, bool byAttach,
                          int32_t heapSampling, const std::string& client);
void noteProfilingStopped();

int64_t wallClockMillis();

#endif
