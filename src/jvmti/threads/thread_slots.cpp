// Each call borrows the thread's reference for one JVMTI call; an env the
// host does not know (a thread that has ended, or one it never saw start)
// gets the answer of a thread that is not there: no status, nothing done.
#include "jvmti/threads/thread_slots.h"

#include "jvmti/host_state.h"
#include "jvmti/objects/object_tags.h"
#include "jvmti/objects/tag_ids.h"
#include "jvmti/stacks/async_call_trace.h"
#include "jvmti/threads/thread_status.h"
#include "jvmti/threads/thread_table.h"

// JVMTI calls a thread blocked in a native wait (accept, epoll_wait, a
// read) or in the VM runnable; JVMPI's runnable meant using a CPU, which the
// sampler charges. So a thread that JVMTI calls runnable is runnable here
// only if it is using one (usingCpu: a read of its CPU clock, about 0.7 us,
// and, when that cannot tell, of its kernel state, about 8 us); otherwise it
// is waiting.
//
// With CPU ticks (cpu_ticks.h) the ticks alone tell: a thread is runnable
// while its ticks owe samples (owed_walk.h), one per millisecond of CPU it
// used, whatever it does now (a server's thread that handles a request in
// a millisecond and waits again would otherwise be caught waiting each
// time, and its CPU time never sampled); one that has used less than a
// millisecond since its last sample is not sampled, on a CPU or not.
namespace {
bool usingCpuNow(const TBorrowedThread& thread, ETickWalk ticks, jint state) {
    switch (ticks) {
        case ETickWalk::Pending:
            return true;
        case ETickWalk::None:
            return false;
        case ETickWalk::NoTicks:
            break;
    }
    return usingCpu(thread, (state & JVMTI_THREAD_STATE_IN_NATIVE) != 0);
}
}  // namespace

jint hostGetThreadStatus(JNIEnv* env) {
    TBorrowedThread thread = borrowThread(env);
    jint state = 0;
    if (!thread || g_HostJvmti->GetThreadState(thread.get(), &state) != JVMTI_ERROR_NONE)
        return kNoThreadStatus;
    ETickWalk ticks = asyncCallTracesStarted() ? threadTickWalk(thread) : ETickWalk::NoTicks;
    if (ticks == ETickWalk::Pending) state = ranState(state);
    if ((state & JVMTI_THREAD_STATE_RUNNABLE) && !usingCpuNow(thread, ticks, state)) state = idleState(state);
    return jvmpiThreadStatus(state);
}

namespace {
// Suspension is done as nothing. It succeeds for a known thread other than
// the caller (JVMPI ignored a thread suspending itself, which JVMTI would
// really stop, with nobody left to resume it). The sampler suspends a thread only around its
// stack's walk, and each walk is consistent without it: one by signal runs
// on the thread itself, one by handshake stops the thread for itself. A real
// JVMTI suspension takes effect at the thread's next safe point, which may
// lie inside a JVMTI call that holds off thread-state transitions for its
// whole length (FollowReferences, as it posts the frees it collected), and
// on JDK 25 ResumeThread then waits for that call to end, which the
// suspended thread never reaches: the sampler hung, holding the lock every
// thread's start and end takes.
bool suspendable(JNIEnv* env) {
    return env != hostCurrentEnv() && hasThreadEntry(env);
}
}  // namespace

void hostSuspendThread(JNIEnv*) {}

void hostResumeThread(JNIEnv*) {}

jboolean hostThreadHasRun(JNIEnv*) {
    // JVMTI cannot tell; saying it has run makes a caller look again.
    return JNI_TRUE;
}

jobjectID hostGetThreadObject(JNIEnv* env) {
    TBorrowedThread thread = borrowThread(env);
    return thread ? idOfTag(objectTag(thread.get())) : nullptr;
}

void hostSetThreadLocalStorage(JNIEnv* env, void* pointer) {
    if (TBorrowedThread thread = borrowThread(env)) g_HostJvmti->SetThreadLocalStorage(thread.get(), pointer);
}

void* hostGetThreadLocalStorage(JNIEnv* env) {
    void* pointer = nullptr;
    if (TBorrowedThread thread = borrowThread(env))
        g_HostJvmti->GetThreadLocalStorage(thread.get(), &pointer);
    return pointer;
}

void hostSuspendThreadList(jint count, JNIEnv** envs, jint* results) {
    for (jint i = 0; i < count; ++i) {
        bool done = suspendable(envs[i]);
        if (results) results[i] = done ? JVMPI_SUCCESS : JVMPI_FAIL;
    }
}

void hostResumeThreadList(jint count, JNIEnv** envs, jint* results) {
    for (jint i = 0; i < count; ++i) {
        bool done = suspendable(envs[i]);
        if (results) results[i] = done ? JVMPI_SUCCESS : JVMPI_FAIL;
    }
}
