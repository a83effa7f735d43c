/*
 * Maps JVMTI thread state bits to JVMPI status values and settles, from measured CPU use, what a
 * runnable thread is doing. idleState and ranState return JVMTI bits, not a JVMPI status, so their
 * result can still go through jvmpiThreadStatus. Nothing here keeps state.
 */
#include "jvmti/threads/thread_status.h"

#include <jvmti.h>

#include "jvm/jvmpi.h"

namespace {
jint baseStatus(jint state) {
    // A state with several of these bits takes the first match, so a wait wins over runnable.
    if (state & JVMTI_THREAD_STATE_BLOCKED_ON_MONITOR_ENTER) return JVMPI_THREAD_MONITOR_WAIT;
    if (state & JVMTI_THREAD_STATE_WAITING) return JVMPI_THREAD_CONDVAR_WAIT;
    if (state & JVMTI_THREAD_STATE_RUNNABLE) return JVMPI_THREAD_RUNNABLE;
    // Alive but in none of the three states: not taken for runnable.
    return JVMPI_THREAD_CONDVAR_WAIT;
}
}  // namespace

jint jvmpiThreadStatus(jint state) {
    if (!(state & JVMTI_THREAD_STATE_ALIVE) || (state & JVMTI_THREAD_STATE_TERMINATED))
        return kNoThreadStatus;
    jint status = baseStatus(state);
    // The flags are added to the base value: runnable and suspended gives 1 | 0x8000 = 0x8001.
    if (state & JVMTI_THREAD_STATE_SUSPENDED) status |= JVMPI_THREAD_SUSPENDED;
    if (state & JVMTI_THREAD_STATE_INTERRUPTED) status |= JVMPI_THREAD_INTERRUPTED;
    return status;
}

jint idleState(jint state) {
    return (state & ~JVMTI_THREAD_STATE_RUNNABLE) | JVMTI_THREAD_STATE_WAITING;
}

jint ranState(jint state) {
    constexpr jint kWaits = JVMTI_THREAD_STATE_BLOCKED_ON_MONITOR_ENTER | JVMTI_THREAD_STATE_WAITING |
                            JVMTI_THREAD_STATE_WAITING_INDEFINITELY |
                            JVMTI_THREAD_STATE_WAITING_WITH_TIMEOUT | JVMTI_THREAD_STATE_SLEEPING |
                            JVMTI_THREAD_STATE_IN_OBJECT_WAIT | JVMTI_THREAD_STATE_PARKED;
    // Returned unchanged, so a dead thread still maps to kNoThreadStatus.
    if (!(state & JVMTI_THREAD_STATE_ALIVE) || (state & JVMTI_THREAD_STATE_TERMINATED)) return state;
    return (state & ~kWaits) | JVMTI_THREAD_STATE_RUNNABLE;
}

ECpuUse cpuUseSince(int64_t cpuNanos, int64_t wallNanos, bool inNative) {
    if (cpuNanos == 0) return ECpuUse::Idle;
    // With 10 ms of wall time, 5 ms of CPU in Java code is Busy and 4 ms is Ask.
    if (!inNative && cpuNanos >= wallNanos / 2) return ECpuUse::Busy;
    return ECpuUse::Ask;
}
