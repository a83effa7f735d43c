// Counts of what the host did, printed at VMDeath to standard error when the
// environment has QUARNEL_HOST_STATS=1: for benchmarks and diagnosis, so
// that what the agent was given can be held against what the program did.
// Counting costs nothing when the printout is off.
#ifndef QUARNEL_JVMTI_HOST_STATS_H
#define QUARNEL_JVMTI_HOST_STATS_H

#include <jni.h>

// Read once, in Agent_OnLoad.
void readHostStatsSetting();

// An allocation delivered to the agent, on the allocating thread.
void countDeliveredAllocation(JNIEnv* env);

// A walk of another thread: from a signal, or through the handshake.
void countSignalWalk();
void countHandshakeWalk();
// A signal walk that stopped short of the thread's outermost frame, taken
// again by handshake.
void countShortWalk();
// A walk taken from a thread's CPU tick (whole or not).
void countTickWalk();
// A walk that failed, also when walked again by signal: not delivered, as a
// handshake would wait for the thread to get a core, or move the sample of a
// thread on a CPU to its next safepoint poll.
void countDroppedWalk();
// A failed or short walk of a thread on a CPU, whole when walked once more
// by signal (counted among the walks from signals too).
void countRetriedWalk();

// A signal walk that the walker could not make where the thread was (a
// stub), made from the caller frame instead; in the signal handler.
void countSteppedBackWalk();

// A tick's walk the walker could not make in one of the host's callbacks,
// taken by the thread itself at the callback's end.
void countCallbackWalk();

// A signal walk that failed: the walker's code (negative), or 0 for a walk
// with a frame that has no method id.
void countFailedWalk(jint code);

// A trace of a stack deeper than the depth asked for, cut (stacks/deep_trace.h),
// by where its outermost frames came from: the same walk, an earlier one, the
// bottom of the stack by GetStackTrace, or nowhere (innermost frames only).
enum class ECutBottom { SameWalk, Noted, Learnt, Unknown };
void countCutTrace(ECutBottom bottom);

// Prints the counts, if asked for.
void printHostStats();

#endif
