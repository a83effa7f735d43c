#include "jvmti/stacks/call_trace.h"

#include <jvmti.h>

#include <memory>
#include <unordered_map>

#include "jvmti/host_state.h"
#include "jvmti/host_stats.h"
#include "jvmti/stacks/async_call_trace.h"
#include "jvmti/stacks/line_cache.h"
#include "jvmti/stacks/outermost_frame.h"
#include "jvmti/stacks/signal_request.h"
#include "jvmti/threads/thread_table.h"

namespace {
// Up to this depth the JVMTI frames live on the stack; deeper traces (the
// sampler asks for 1000) take one heap block per call.
constexpr jint kStackFrames = 64;

// Walks by signal after a failed one, while the thread is on a CPU: about
// two thirds of a second walk are whole, and as many of a third.
constexpr int kSignalRetries = 2;

jint stackTrace(JNIEnv* env, jint depth, jvmtiFrameInfo* frames) {
    jint count = 0;
    jvmtiError error = JVMTI_ERROR_NONE;
    if (env == hostCurrentEnv()) {
        error = g_HostJvmti->GetStackTrace(nullptr, 0, depth, frames, &count);
    } else {
        TBorrowedThread thread = borrowThread(env);
        if (!thread) return 0;
        error = g_HostJvmti->GetStackTrace(thread.get(), 0, depth, frames, &count);
    }
    return error == JVMTI_ERROR_NONE ? count : 0;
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

// True when the signal path gave the trace: a whole walk, or the known
// empty one of a thread that runs no Java code.
bool takenBySignal(JVMPI_CallTrace* trace, jint depth, TWalkOutcome* outcome,
                   EWalkSource source = EWalkSource::OwedOrRequest) {
    if (asyncCallTrace(trace, depth, outcome, source)) {
        if (walkIsWhole(trace->env_id, trace->frames, trace->num_frames, depth)) {
            countSignalWalk();
            return true;
        }
        // Cut short where the walker lost a caller: the handshake gives it whole.
        countShortWalk();
        trace->num_frames = 0;
    }
    if (!knownFrameless(trace->env_id, outcome->failure)) return false;
    countSignalWalk();
    return true;
}

jint toCallFrames(const jvmtiFrameInfo* frames, jint count, JVMPI_CallFrame* out) {
    jint kept = 0;
    for (jint i = 0; i < count; ++i) {
        if (!frames[i].method) continue;
        out[kept].method_id = frames[i].method;
        out[kept].lineno = frameLine(frames[i].method, frames[i].location);
        ++kept;
    }
    return kept;
}
void takeByHandshake(JVMPI_CallTrace* trace, jint depth) {
    jvmtiFrameInfo onStack[kStackFrames];
    std::unique_ptr<jvmtiFrameInfo[]> onHeap;
    jvmtiFrameInfo* frames = onStack;
    if (depth > kStackFrames) {
        onHeap.reset(new jvmtiFrameInfo[depth]);
        frames = onHeap.get();
    }
    jint count = stackTrace(trace->env_id, depth, frames);
    trace->num_frames = toCallFrames(frames, count, trace->frames);
}
}  // namespace

void hostGetCallTrace(JVMPI_CallTrace* trace, jint depth) {
    if (!trace) return;
    trace->num_frames = 0;
    if (!trace->frames || !trace->env_id || depth <= 0) return;
    bool other = trace->env_id != hostCurrentEnv();
    bool signals = other && asyncCallTracesStarted();
    TWalkOutcome outcome;
    if (signals && takenBySignal(trace, depth, &outcome)) return;
    bool onCpu = signals && threadOnCpuNow(borrowThread(trace->env_id));
    // The walker fails where the thread's pc is in code it cannot place (a
    // frame being built, the VM): microseconds later the thread is
    // elsewhere, so it is asked for a fresh walk by signal (not the owed
    // one again) before anything else.
    bool fromTick = outcome.fromTick;
    for (int retry = 0; onCpu && retry < kSignalRetries; ++retry) {
        if (!takenBySignal(trace, depth, &outcome, EWalkSource::Request)) continue;
        countRetriedWalk();
        return;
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
        return;
    }
    if (other) countHandshakeWalk();
    takeByHandshake(trace, depth);
    if (!signals) return;
    noteHandshakeResult(trace->env_id, outcome.failure, trace->num_frames);
    learnOutermostFrame(trace->env_id, trace->frames, trace->num_frames, depth);
}
