// Walks taken by the threads themselves, on their own CPU time: each thread
// has a counter of its task clock (tick_counter.h) or, where none can be
// had, a timer on its CPU clock, that sends it the walk signal after every
// millisecond it has used a CPU, and the handler walks the thread's stack
// into the thread's cell, unless the cell still holds a walk the sampler has
// not taken. The sampler takes the walks it finds and waits for no thread:
// a thread queued for a core is walked when it runs, and one that uses no
// CPU is never walked at all. With a thousand busy threads on a few cores,
// each is walked as often as it runs; a walk requested by the sampler
// instead would wait for the target to be given a core.
//
// Cells live for the whole run (recycled, never freed), so a tick that
// arrives after its cell was given up finds a newer generation and walks
// nothing. The handler touches only its cell and the walker.
#ifndef QUARNEL_JVMTI_STACKS_CPU_TICKS_H
#define QUARNEL_JVMTI_STACKS_CPU_TICKS_H

#include <signal.h>
#include <sys/types.h>
#include <time.h>

#include "jvm/jvmpi.h"
#include "jvmti/stacks/signal_request.h"

class TTickCell;

// The CPU time between two ticks of a thread.
constexpr long kTickIntervalNs = 1'000'000;

// The most frames a tick walk holds: deeper than the sampler's traces (1000
// frames), so that a stack a little deeper gives its outermost frames in
// the same walk (deep_trace.h). A walk touches only the cell's pages it
// fills.
constexpr jint kTickFrames = 2048;

// Makes the ticks of the thread `tid` (whose CPU clock is `clock` and
// whose env is `env`), a counter or else a timer, and its cell. Null when
// neither can be had (the process's timers are bounded): the thread is
// then walked on request.
TTickCell* armCpuTicks(pid_t tid, pthread_t thread, clockid_t clock, JNIEnv* env);

// Stops the ticks and gives the cell back; a tick still on its way walks
// nothing.
void disarmCpuTicks(TTickCell* cell);

// True when the cell's ticks come from a counter rather than a timer.
bool ticksFromCounter(const TTickCell* cell);

// The milliseconds of CPU the thread has ticked since they were last taken
// (a timer's overruns included); taking them sets the count back to 0.
uint32_t owedMilliseconds(const TTickCell* cell);
uint32_t takeOwedMilliseconds(TTickCell* cell);

// True when the cell holds a walk not yet taken.
bool tickWalkPending(const TTickCell* cell);

// Moves the cell's walk into `out` (at most `depth` frames) and empties the
// cell: the walker's count (frames, 0, or a negative failure code), or
// kNoSignalWalk when the cell held no walk.
jint takeTickWalk(TTickCell* cell, JVMPI_CallFrame* out, jint depth);

// The owner thread runs one of the host's callbacks (an allocation, a class
// load) between these two calls: the JVM's walker cannot walk a thread
// there, so a tick's walk that fails inside is left to the callback's end,
// when the thread walks itself (callback_walks.h). Leaving says whether such
// a walk is wanted now. Calls may nest.
void enterHostCallback(TTickCell* cell);
bool leaveHostCallback(TTickCell* cell);

// The owner's own walk into its cell, as a tick's: claimed (the cell's
// kTickFrames frames to fill, or null when the cell is not empty), then
// published with its count (the walker's frame layout: bytecode index in
// `lineno`).
JVMPI_CallFrame* claimOwnTickWalk(TTickCell* cell);
void publishOwnTickWalk(TTickCell* cell, jint count);

// True when the signal is a tick; called from the walk signal's handler, which
// then serves it with its walker.
bool isTick(const siginfo_t* info);
void serveTick(const siginfo_t* info, void* ucontext, TSignalWalker walker);

#endif
