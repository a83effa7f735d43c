// One stack walk at a time, run on the target thread from a signal: the
// sampler posts a request, sends the walk signal (walk_signal.h) to the thread, and waits a bounded
// time for the thread's handler to fill the request's own buffer.
//
// The handler is async-signal-safe: it touches only atomics and the
// request's buffer, calls the walker and nothing else, and keeps errno. A
// request the target has not claimed by the deadline is withdrawn, so a
// signal that arrives late finds nothing to do; one the target has claimed
// is waited for, and if even that does not end, the signal path is given up
// for good and its buffer left to the late handler. The same handler serves
// the threads' CPU ticks (cpu_ticks.h), told apart by the signal's code.
#ifndef QUARNEL_JVMTI_STACKS_SIGNAL_REQUEST_H
#define QUARNEL_JVMTI_STACKS_SIGNAL_REQUEST_H

#include <pthread.h>

#include "jvm/jvmpi.h"
#include "jvmti/stacks/stack_bounds.h"

// Walks the current thread's stack from inside a signal handler, with the
// handler's ucontext and the bounds of the thread's stack (empty when not
// known); JVMPI frame layout; a negative count is a failure.
using TSignalWalker = void (*)(JVMPI_CallTrace* trace, jint depth, void* ucontext, const TStackBounds& stack);

// The most frames one request holds.
constexpr jint kSignalRequestFrames = 2048;

// Installs the walk signal's handler that serves requests with this walker.
// False when no real-time signal is free for it,
// when sigaction fails, or when the signal path was given up.
bool installSignalWalker(TSignalWalker walker);

// Installs the handler alone, with no walker yet: it then only notes the
// threads' identities (thread_identity.h). False as above.
bool installSignalHandler();

// True when requests can be made: installed and not given up.
bool signalWalksAvailable();

// What requestSignalWalk gives when no walk was had: the target did not
// answer in time, the signal could not be sent, or the path is off.
constexpr jint kNoSignalWalk = -1000;

// Walks the stack of `target` (whose JNIEnv is `env` and whose stack lies
// within `stack`) into `out`, at most `depth` frames. The walker's count: the frames, 0 when the thread has no
// Java frame, a negative code when the walker failed; or kNoSignalWalk.
// The caller guarantees the target thread exists for the whole call and
// makes one request at a time.
jint requestSignalWalk(pthread_t target, JNIEnv* env, JVMPI_CallFrame* out, jint depth,
                       const TStackBounds& stack = {});

#endif
