// The walker's frames have the JVMPI layout, but `lineno` holds the bytecode
// index (-3 for a native method); it is mapped to a source line once the
// trace is composed (walk_frames.h), on the sampler, outside the signal
// handler. A frame without a method id (a
// method whose ids were never made) makes the walk count as failed, so
// every trace is either whole or taken the other way. A walk that finds no
// Java frame at all (a thread runnable inside the VM, as the JVM's
// Notification Thread always is) is an empty trace, not a failure: taking
// it again by handshake would only find nothing, at a safepoint's cost.
#include "jvmti/stacks/async_call_trace.h"

#include <dlfcn.h>
#include <jvmti.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "jvmti/event_control.h"
#include "jvmti/host_state.h"
#include "jvmti/host_stats.h"
#include "jvmti/stacks/signal_request.h"
#include "jvmti/stacks/stepping_walk.h"
#include "jvmti/threads/thread_table.h"

namespace {
std::atomic<bool> g_On{false};
std::atomic<TRawWalker> g_Walker{nullptr};

// In the signal handler: the JVM's walker, with a step back where it fails.
void walkFromSignal(JVMPI_CallTrace* trace, jint depth, void* ucontext, const TStackBounds& stack) {
    if (walkSteppingBack(g_Walker.load(std::memory_order_relaxed), trace, depth, ucontext, stack))
        countSteppedBackWalk();
}

bool wantedByEnvironment() {
    const char* setting = std::getenv("QUARNEL_ASYNC_TRACES");
    return !setting || std::strcmp(setting, "0") != 0;
}

bool ticksWantedByEnvironment() {
    const char* setting = std::getenv("QUARNEL_CPU_TICKS");
    return !setting || std::strcmp(setting, "0") != 0;
}

bool allHaveMethods(const JVMPI_CallFrame* frames, jint count) {
    for (jint i = 0; i < count; ++i)
        if (!frames[i].method_id) return false;
    return true;
}
}  // namespace

void JNICALL onClassLoadForWalks(jvmtiEnv*, JNIEnv*, jthread, jclass) {}

bool startAsyncCallTraces() {
    if (g_On.load(std::memory_order_acquire)) return true;
    if (!wantedByEnvironment()) return false;
    auto walker = reinterpret_cast<TRawWalker>(dlsym(RTLD_DEFAULT, "AsyncGetCallTrace"));
    if (!walker || !enableClassLoadForWalks()) return false;
    g_Walker.store(walker, std::memory_order_release);
    if (!installSignalWalker(walkFromSignal)) return false;
    g_On.store(true, std::memory_order_release);
    if (ticksWantedByEnvironment()) startThreadTicks();
    return true;
}

bool asyncCallTracesOn() {
    return g_On.load(std::memory_order_acquire) && signalWalksAvailable() &&
           !g_HostDead.load(std::memory_order_acquire);
}

bool asyncCallTracesStarted() {
    if (!g_HostLive.load(std::memory_order_acquire)) return false;
    static const bool started = startAsyncCallTraces();
    return started && asyncCallTracesOn();
}

bool asyncCallTrace(JVMPI_CallTrace* trace, jint depth, TWalkOutcome* outcome, EWalkSource source) {
    *outcome = TWalkOutcome{};
    if (!asyncCallTracesOn()) return false;
    // The walk of the thread's latest CPU tick, else one on request.
    jint count = source == EWalkSource::OwedOrRequest ? takeThreadTickWalk(trace->env_id, trace->frames, depth)
                                                      : kNoSignalWalk;
    if (count != kNoSignalWalk) {
        countTickWalk();
        outcome->fromTick = true;
    } else {
        count = requestThreadSignalWalk(trace->env_id, trace->frames, depth);
    }
    outcome->failure = count;
    if (count == kNoSignalWalk) return false;
    if (count < 0 || !allHaveMethods(trace->frames, count)) {
        countFailedWalk(count < 0 ? count : 0);
        return false;
    }
    trace->num_frames = count;
    return true;
}
