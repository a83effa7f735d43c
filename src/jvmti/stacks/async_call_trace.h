// Other threads' stacks through the JVM's AsyncGetCallTrace, run on the
// target thread from a signal: no handshake and no safepoint bias. Off when
// the JVM does not export it, when no real-time signal is free, or when the
// environment has QUARNEL_ASYNC_TRACES=0; every failed walk falls back to
// the GetStackTrace path.
#ifndef QUARNEL_JVMTI_STACKS_ASYNC_CALL_TRACE_H
#define QUARNEL_JVMTI_STACKS_ASYNC_CALL_TRACE_H

#include <jvmti.h>

#include "jvm/jvmpi.h"
#include "jvmti/stacks/signal_request.h"

// The walker reads the ClassLoad event's flag to know that method ids are
// made for every class: the event is switched on with this callback, which
// has nothing to do.
void JNICALL onClassLoadForWalks(jvmtiEnv*, JNIEnv*, jthread, jclass);

// Looks the walker up and installs its signal handler; needs the live phase
// (it switches the JVMTI ClassLoad event on, which the walker requires).
// True when walks of other threads go through it from now on.
bool startAsyncCallTraces();

bool asyncCallTracesOn();

// Starts them on the first call (from then on the answer stays): the
// sampler's first suspension or walk of another thread; so a run that never
// samples has no walk signal handler and no ClassLoad events.
bool asyncCallTracesStarted();

// The walker's code for a thread outside Java with no walkable frame: one
// that never runs Java code (the JVM's Notification Thread), or one caught
// between states.
constexpr jint kWalkNotInJava = -3;

// How a walk of another thread went: the walker's code when it failed
// (kNoSignalWalk when no walk was made), and whether the walk was one the
// thread took on a CPU tick (cpu_ticks.h) rather than one asked for.
struct TWalkOutcome {
    jint failure = kNoSignalWalk;
    bool fromTick = false;
};

// Where a walk may come from: a sample the thread's ticks owe (else a walk
// on request), or a walk on request alone, fresh where the owed one failed.
enum class EWalkSource { OwedOrRequest, Request };

// The frames of another thread, at most `depth`, with bytecode indices for
// lines (walk_frames.h); false (and `trace` untouched) when no complete walk
// was had.
bool asyncCallTrace(JVMPI_CallTrace* trace, jint depth, TWalkOutcome* outcome,
                    EWalkSource source = EWalkSource::OwedOrRequest);

#endif
