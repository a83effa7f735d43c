// A JVMTI thread state as a JVMPI thread status. JVMPI knew three states:
// runnable (1), blocked entering a monitor (2) and waiting on a condition
// (3); sleeping, Object.wait and parking are all waiting, so none of them is
// runnable. The suspended and interrupted flags carry over (0x8000, 0x4000).
#ifndef QUARNEL_JVMTI_THREADS_THREAD_STATUS_H
#define QUARNEL_JVMTI_THREADS_THREAD_STATUS_H

#include <jni.h>

#include <cstdint>

// A thread that is not alive (not started, or ended) has no JVMPI state:
// it maps to 0, which no caller takes for runnable.
constexpr jint kNoThreadStatus = 0;

jint jvmpiThreadStatus(jint jvmtiState);

// The state of a thread that JVMTI calls runnable but that uses no CPU
// (blocked in a native wait): waiting, its other flags kept.
jint idleState(jint jvmtiState);

// The state of a thread that has run on a CPU since it was last sampled,
// whatever it waits for now: runnable, its suspended and interrupted flags
// kept.
jint ranState(jint jvmtiState);

// What a thread's CPU clock tells of a thread that JVMTI calls runnable,
// from the CPU time and the wall time since the last look: it used none
// (idle); it ran Java code for at least half the time (busy: it is on a
// CPU); or it ran for a while, or in native code, and may be blocked by now,
// so the kernel is asked (ask).
enum class ECpuUse { Idle, Busy, Ask };
ECpuUse cpuUseSince(int64_t cpuNanos, int64_t wallNanos, bool inNative);

#endif
