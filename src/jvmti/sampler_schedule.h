// The sampler's pause between cycles, on a steady schedule: the agent waits
// on its notify monitor for a millisecond after each cycle, which nothing
// ever notifies, so a cycle of 0.3 ms would make a period of 1.3 ms (and a
// JVMTI wait of 1 ms lasts about 1.13). The host ends each such wait at the
// next millisecond of the schedule instead, so cycles come once a
// millisecond; one that ran late is followed at once by the next, until the
// schedule is caught up, or, after a long hold-up, the schedule starts anew.
#ifndef QUARNEL_JVMTI_SAMPLER_SCHEDULE_H
#define QUARNEL_JVMTI_SAMPLER_SCHEDULE_H

#include <cstdint>

#include "jvm/jvmpi.h"

// Called for every raw monitor the agent creates: the sampler's notify
// monitor is known by its name.
void noteRawMonitorName(JVMPI_RawMonitor monitor, const char* name);

// True for a wait on the sampler's notify monitor, until the schedule ends.
bool waitsOnSchedule(JVMPI_RawMonitor monitor);

// From VMDeath on, the sampler waits on its monitor again: a thread that
// sleeps in native code holds the JVM's exit up (it waits up to 300 ms for
// threads in native code to block), one in a JVMTI wait does not.
void endSteadySchedule();

// The schedule's next point after `previous` (0 before the first), at
// `now`: one period on, or, when that lies more than the longest lag behind
// or more than a period ahead (the period changed), one period from now.
int64_t nextCycleDeadline(int64_t now, int64_t previous, int64_t period);

// The longest a late schedule is caught up by cycles back to back.
constexpr int64_t kMostCycleLagNs = 20'000'000;

// The sampler's wait: until the schedule's next point, `milliseconds` on
// from the last. Called by the sampler thread alone, holding the monitor.
void waitForNextCycle(jlong milliseconds);

#endif
