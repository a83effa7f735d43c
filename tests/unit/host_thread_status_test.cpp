// JVMTI thread states as JVMPI thread statuses.
#include <gtest/gtest.h>
#include <jvmti.h>

#include "jvm/jvmpi.h"
#include "jvmti/threads/thread_status.h"

namespace {
// Checks the mapping from JVMTI state bits to a JVMPI status, and the two adjustments made to a
// state before it is mapped: idleState for a runnable thread that used no CPU, ranState for a
// waiting thread that ran since its last sample. The last test covers cpuUseSince, which judges a
// thread from CPU time against wall time. The cases are plain bit masks and numbers, so no thread
// or JVM is needed.
constexpr jint kAlive = JVMTI_THREAD_STATE_ALIVE;
constexpr jint kWaiting = kAlive | JVMTI_THREAD_STATE_WAITING;

// One row: the JVMTI bits given, the exact JVMPI status expected, flags included, and a
// description printed when the row fails.
struct TStateCase {
    const char* what;
    jint state;
    jint status;
};

// A blocked monitor entry has a status of its own, while waiting, sleeping and parking share the
// condvar one. Suspended and interrupted are added as flags on top of the base status. A state
// without the alive bit gives kNoThreadStatus, but alive with nothing else set still counts as a
// condvar wait.
const TStateCase kCases[] = {
    {"running Java code", kAlive | JVMTI_THREAD_STATE_RUNNABLE, JVMPI_THREAD_RUNNABLE},
    {"running native code", kAlive | JVMTI_THREAD_STATE_RUNNABLE | JVMTI_THREAD_STATE_IN_NATIVE,
     JVMPI_THREAD_RUNNABLE},
    {"entering a monitor", kAlive | JVMTI_THREAD_STATE_BLOCKED_ON_MONITOR_ENTER, JVMPI_THREAD_MONITOR_WAIT},
    {"in Object.wait()",
     kWaiting | JVMTI_THREAD_STATE_WAITING_INDEFINITELY | JVMTI_THREAD_STATE_IN_OBJECT_WAIT,
     JVMPI_THREAD_CONDVAR_WAIT},
    {"in Object.wait(ms)",
     kWaiting | JVMTI_THREAD_STATE_WAITING_WITH_TIMEOUT | JVMTI_THREAD_STATE_IN_OBJECT_WAIT,
     JVMPI_THREAD_CONDVAR_WAIT},
    {"sleeping", kWaiting | JVMTI_THREAD_STATE_WAITING_WITH_TIMEOUT | JVMTI_THREAD_STATE_SLEEPING,
     JVMPI_THREAD_CONDVAR_WAIT},
    {"parked", kWaiting | JVMTI_THREAD_STATE_WAITING_INDEFINITELY | JVMTI_THREAD_STATE_PARKED,
     JVMPI_THREAD_CONDVAR_WAIT},
    {"suspended while running", kAlive | JVMTI_THREAD_STATE_RUNNABLE | JVMTI_THREAD_STATE_SUSPENDED,
     JVMPI_THREAD_RUNNABLE | JVMPI_THREAD_SUSPENDED},
    {"interrupted while running", kAlive | JVMTI_THREAD_STATE_RUNNABLE | JVMTI_THREAD_STATE_INTERRUPTED,
     JVMPI_THREAD_RUNNABLE | JVMPI_THREAD_INTERRUPTED},
    {"interrupted and suspended in a sleep",
     kWaiting | JVMTI_THREAD_STATE_SLEEPING | JVMTI_THREAD_STATE_SUSPENDED | JVMTI_THREAD_STATE_INTERRUPTED,
     JVMPI_THREAD_CONDVAR_WAIT | JVMPI_THREAD_SUSPENDED | JVMPI_THREAD_INTERRUPTED},
    {"alive in no known state", kAlive, JVMPI_THREAD_CONDVAR_WAIT},
    {"not started", 0, kNoThreadStatus},
    {"ended", JVMTI_THREAD_STATE_TERMINATED, kNoThreadStatus},
};
}  // namespace

TEST(HostThreadStatus, StatesMapAndOnlyARunningThreadIsRunnable) {
    for (const TStateCase& c : kCases) {
        jint status = jvmpiThreadStatus(c.state);
        EXPECT_EQ(c.status, status) << c.what;
        // The sampler's test: runnable once the interrupted flag is cleared.
        bool runnable = (status & ~JVMPI_THREAD_INTERRUPTED) == JVMPI_THREAD_RUNNABLE;
        // The suspended flag stays in the comparison above, so a suspended running thread has
        // RUNNABLE | SUSPENDED and is not runnable, while an interrupted one still is. This line
        // derives the same answer from the JVMTI bits alone.
        bool running = (c.state & JVMTI_THREAD_STATE_RUNNABLE) && !(c.state & JVMTI_THREAD_STATE_SUSPENDED);
        EXPECT_EQ(running, runnable) << c.what;
    }
}

TEST(HostThreadStatus, ARunnableThreadThatUsesNoCpuIsWaitingWithItsFlags) {
    jint inAccept = kAlive | JVMTI_THREAD_STATE_RUNNABLE | JVMTI_THREAD_STATE_IN_NATIVE;
    // The same state unadjusted maps to runnable, as the native code row of kCases shows;
    // idleState is what turns it into a wait.
    EXPECT_EQ(JVMPI_THREAD_CONDVAR_WAIT, jvmpiThreadStatus(idleState(inAccept)));
    EXPECT_EQ(JVMPI_THREAD_CONDVAR_WAIT | JVMPI_THREAD_SUSPENDED | JVMPI_THREAD_INTERRUPTED,
              jvmpiThreadStatus(
                  idleState(inAccept | JVMTI_THREAD_STATE_SUSPENDED | JVMTI_THREAD_STATE_INTERRUPTED)));
}

// A thread with a walk from a CPU tick ran since it was last sampled: runnable,
// whatever it waits for now, with its flags; a thread that has ended stays so.
TEST(HostThreadStatus, AThreadThatRanSinceItsLastSampleIsRunnableWithItsFlags) {
    // These masks lack the alive bit, which is added in the loop; without it a state would map to
    // no status at all.
    const jint waits[] = {
        JVMTI_THREAD_STATE_BLOCKED_ON_MONITOR_ENTER,
        JVMTI_THREAD_STATE_WAITING | JVMTI_THREAD_STATE_WAITING_INDEFINITELY | JVMTI_THREAD_STATE_PARKED,
        JVMTI_THREAD_STATE_WAITING | JVMTI_THREAD_STATE_WAITING_WITH_TIMEOUT | JVMTI_THREAD_STATE_SLEEPING,
        JVMTI_THREAD_STATE_WAITING | JVMTI_THREAD_STATE_IN_OBJECT_WAIT};
    for (jint wait : waits) {
        EXPECT_EQ(JVMPI_THREAD_RUNNABLE, jvmpiThreadStatus(ranState(kAlive | wait))) << wait;
        EXPECT_EQ(JVMPI_THREAD_RUNNABLE | JVMPI_THREAD_SUSPENDED,
                  jvmpiThreadStatus(ranState(kAlive | wait | JVMTI_THREAD_STATE_SUSPENDED)))
            << wait;
    }
    // ranState must not revive a thread: a terminated state still has no status after it.
    EXPECT_EQ(kNoThreadStatus, jvmpiThreadStatus(ranState(JVMTI_THREAD_STATE_TERMINATED)));
}

TEST(HostThreadStatus, TheCpuClockSettlesIdleAndBusyThreadsAndLeavesTheRestToTheKernel) {
    struct TUseCase {
        const char* what;
        // Both times are in the same unit, and their ratio is what tells the cases apart.
        int64_t cpu, wall;
        bool inNative;
        ECpuUse use;
    };
    const TUseCase cases[] = {
        {"no CPU used", 0, 1000000, false, ECpuUse::Idle},
        {"no CPU used in native code", 0, 1000000, true, ECpuUse::Idle},
        {"Java code all the time", 1000000, 1000000, false, ECpuUse::Busy},
        {"Java code half the time", 500000, 1000000, false, ECpuUse::Busy},
        {"Java code a little", 20000, 1000000, false, ECpuUse::Ask},
        {"native code all the time", 1000000, 1000000, true, ECpuUse::Ask},
    };
    // With 1000000 of wall time, 500000 of CPU in Java code is half and counts as Busy, while
    // 20000 is 2 percent and gives Ask. Zero CPU is Idle in native code too, but native code that
    // used the whole interval still gives Ask.
    for (const TUseCase& c : cases) EXPECT_EQ(c.use, cpuUseSince(c.cpu, c.wall, c.inNative)) << c.what;
}
