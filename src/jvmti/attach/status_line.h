// The status of the agent, for a person (one line on standard error) and
// for a tool (key=value fields joined by ";").
#ifndef QUARNEL_JVMTI_ATTACH_STATUS_LINE_H
#define QUARNEL_JVMTI_ATTACH_STATUS_LINE_H

#include <string>

#include "agent/profiling_control.h"
#include "jvmti/attach/profiling_state.h"

// "Quarnel: running since 2026-12-22 17:30:01 (attached), options 7,10,1
// (...): 1234 samples, 56 live objects; <front end's words>"
std::string statusLine(const TProfilingState& state, const TProfilingCounts& counts,
                       const std::string& frontEndText);

// "state=running;since=<ms>;options=7,10,1;loaded=attach;samples=1234;live=56[;heapSampling=<bytes>]
// [;client=<pid>][;<front end's fields>]"
std::string statusFields(const TProfilingState& state, const TProfilingCounts& counts,
                         const std::string& frontEndFields);

// The wall-clock time in milliseconds as "2026-12-22 17:30:01", local time.
std::string localTime(int64_t millis);

// What the mask and the sampling switch turn on, in words: "CPU sampling,
// heap tracking", or "nothing".
std::string whatIsOn(const std::string& options);

#endif
