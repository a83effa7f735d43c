#include "jvmti/stacks/call_trace.h"

#include <jvmti.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "jvmti/host_state.h"
#include "jvmti/host_stats.h"
#include "jvmti/stacks/async_call_trace.h"
#include "jvmti/stacks/cpu_ticks.h"
#include "jvmti/stacks/deep_trace.h"
#include "jvmti/stacks/line_cache.h"
#include "jvmti/stacks/outermost_frame.h"
#include "jvmti/stacks/signal_request.h"
#include "jvmti/stacks/stack_bottom.h"
#include "jvmti/stacks/walk_frames.h"
#include "jvmti/threads/thread_table.h"

namespace {
// Up to this depth the JVMTI frames live on the stack; deeper traces of the
// calling thread take one heap block per call.
constexpr jint kStackFrames = 64;

// Walks by signal after a failed one, while the thread is on a CPU: about
// two thirds of a second walk are whole, and as many of a third.
constexpr int kSignalRetries = 2;

// How deep another thread's stack is walked for a trace that may be cut
// (deep_trace.h): as deep as a tick's cell and a request hold, so that a
// stack up to this deep gives its outermost frames in the same walk. The
// walker's time in the thread's signal handler grows with the frames it
// walks, so this bounds what one walk costs the thread: twice the walk of
// the 1,000 frames asked for, where 4,096 would be four times.
constexpr jint kDeepWalkFrames = std::min(kTickFrames, kSignalRequestFrames);

// The calling thread's own stack: the allocation traces, a few frames each.
void takeOwnStack(JVMPI_CallTrace* trace, jint depth) {
    jvmtiFrameInfo onStack[kStackFrames];
    std::unique_ptr<jvmtiFrameInfo[]> onHeap;
    jvmtiFrameInfo* frames = onStack;
    if (depth > kStackFrames) {
        onHeap.reset(new jvmtiFrameInfo[depth]);
        frames = onHeap.get();
    }
    jint count = 0;
    if (g_HostJvmti->GetStackTrace(nullptr, 0, depth, frames, &count) != JVMTI_ERROR_NONE) return;
    jint kept = 0;
    for (jint i = 0; i < count; ++i) {
        if (!frames[i].method) continue;
        trace->frames[kept].method_id = frames[i].method;
        trace->frames[kept].lineno = frameLine(frames[i].method, frames[i].location);
        ++kept;
    }
    trace->num_frames = kept;
}

// A walk of another thread, into the walking thread's own buffer, in walk
// frames (walk_frames.h), at most `bound` deep; `atBound` when it stopped
// there (the stack may go deeper).
struct TWalk {
    JVMPI_CallFrame* frames = nullptr;
    jint bound = 0;
    jint count = 0;
    bool atBound = false;

    void take(jint walked, jint kept) {
        count = kept;
        atBound = walked >= bound;
    }
};

JVMPI_CallFrame* walkBuffer() {
    thread_local std::unique_ptr<JVMPI_CallFrame[]> frames(new JVMPI_CallFrame[kDeepWalkFrames]);
    return frames.get();
}

// Threads whose signal walk says "not in Java, no walkable frame" and whose
// handshake then found no frame either: threads that never run Java code,
// such as the JVM's Notification Thread, which is runnable all the time.
// Their next such walks are taken as empty without a handshake (a safepoint
// operation each), but every kRecheckEvery-th is taken again, so a thread
// that starts running Java code is seen within that many cycles (a new
// thread that reuses an ended one's env is no different). Kept by the
// walking thread (the sampler) for itself.
constexpr int kRecheckEvery = 64;
thread_local std::unordered_map<JNIEnv*, int> t_FramelessSkips;

bool knownFrameless(JNIEnv* env, jint failure) {
    if (failure != kWalkNotInJava) return false;
    auto found = t_FramelessSkips.find(env);
    if (found == t_FramelessSkips.end()) return false;
    if (++found->second % kRecheckEvery == 0) return false;
    return true;
}

void noteHandshakeResult(JNIEnv* env, jint failure, jint frames) {
    if (failure == kWalkNotInJava && frames == 0)
        t_FramelessSkips.emplace(env, 0);
    else
        t_FramelessSkips.erase(env);
}

// True when the signal path gave the walk: a whole one, or the known empty
// one of a thread that runs no Java code.
bool takenBySignal(JNIEnv* env, TWalk* walk, TWalkOutcome* outcome,
                   EWalkSource source = EWalkSource::OwedOrRequest) {
    JVMPI_CallTrace taken{env, 0, walk->frames};
    walk->take(0, 0);
    if (asyncCallTrace(&taken, walk->bound, outcome, source)) {
        if (walkIsWhole(env, taken.frames, taken.num_frames, walk->bound)) {
            walk->take(taken.num_frames, taken.num_frames);
            countSignalWalk();
            return true;
        }
        // Cut short where the walker lost a caller: the handshake gives it whole.
        countShortWalk();
    }
    if (!knownFrameless(env, outcome->failure)) return false;
    countSignalWalk();
    return true;
}

void takeByHandshake(JNIEnv* env, TWalk* walk) {
    walk->take(0, 0);
    TBorrowedThread thread = borrowThread(env);
    if (!thread) return;
    std::unique_ptr<jvmtiFrameInfo[]> frames(new jvmtiFrameInfo[walk->bound]);
    jint count = 0;
    if (g_HostJvmti->GetStackTrace(thread.get(), 0, walk->bound, frames.get(), &count) != JVMTI_ERROR_NONE)
        return;
    walk->take(count, walkFramesOf(frames.get(), count, walk->frames));
}

// The walk of another thread; false when this sample is dropped.
bool walkOtherThread(JNIEnv* env, TWalk* walk) {
    bool signals = asyncCallTracesStarted();
    TWalkOutcome outcome;
    if (signals && takenBySignal(env, walk, &outcome)) return true;
    bool onCpu = signals && threadOnCpuNow(borrowThread(env));
    // The walker fails where the thread's pc is in code it cannot place (a
    // frame being built, the VM): microseconds later the thread is
    // elsewhere, so it is asked for a fresh walk by signal (not the owed
    // one again) before anything else.
    bool fromTick = outcome.fromTick;
    for (int retry = 0; onCpu && retry < kSignalRetries; ++retry) {
        if (!takenBySignal(env, walk, &outcome, EWalkSource::Request)) continue;
        countRetriedWalk();
        return true;
    }
    // A walk that failed is not taken by handshake: of a thread now off the
    // CPU it would wait until the thread is given a core again (and every
    // other thread's sample with it), of one on a CPU it would move the
    // sample to its next safepoint poll. No sample this time. Only a walk
    // cut short (to learn the thread's outermost frame) or one of a thread
    // that may run no Java code at all goes on to a handshake.
    bool learning = outcome.failure >= 0 || outcome.failure == kWalkNotInJava;
    if (signals && (fromTick || onCpu) && !learning) {
        countDroppedWalk();
        return false;
    }
    countHandshakeWalk();
    takeByHandshake(env, walk);
    if (!signals) return true;
    noteHandshakeResult(env, outcome.failure, walk->count);
    if (!walk->atBound) learnOutermostFrame(env, walk->frames, walk->count, walk->bound);
    return true;
}

// The trace of the walk, cut when it is deeper than depth, with lines.
void handOver(JNIEnv* env, const TWalk& walk, JVMPI_CallTrace* trace, jint depth) {
    TStackWalk stack{walk.frames, walk.count, nullptr, 0};
    TStackBottom known;
    if (walk.count > depth && depth >= kLeastDepthToCut) {
        if (!walk.atBound) {
            stack.outermost = walk.frames;
            stack.outermostCount = walk.count;
            noteStackBottom(env, walk.frames, walk.count);
            countCutTrace(ECutBottom::SameWalk);
        } else if (stackBottomOf(env, &known)) {
            stack.outermost = known.frames;
            stack.outermostCount = known.count;
        } else {
            countCutTrace(ECutBottom::Unknown);
        }
    }
    trace->num_frames = composeTrace(stack, trace->frames, depth);
    mapWalkLines(trace->frames, trace->num_frames);
}
}  // namespace

void hostGetCallTrace(JVMPI_CallTrace* trace, jint depth) {
    if (!trace) return;
    trace->num_frames = 0;
    if (!trace->frames || !trace->env_id || depth <= 0) return;
    if (trace->env_id == hostCurrentEnv()) {
        takeOwnStack(trace, depth);
        return;
    }
    // A trace that is never cut is walked no deeper than it is asked for.
    TWalk walk;
    walk.frames = walkBuffer();
    walk.bound = depth < kLeastDepthToCut ? depth : kDeepWalkFrames;
    if (walkOtherThread(trace->env_id, &walk)) handOver(trace->env_id, walk, trace, depth);
}
