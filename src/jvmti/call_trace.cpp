/*
 * Answers a JVMPI stack request through JVMTI: frames go into a scratch buffer first, then become
 * method ids and source lines in the caller's array. A refused walk or an unusable request leaves
 * num_frames at 0, so the caller sees an empty trace instead of an error.
 */
#include "jvmti/call_trace.h"

#include <jvmti.h>

#include <memory>

#include "jvmti/host_state.h"
#include "jvmti/line_cache.h"
#include "jvmti/thread_table.h"

namespace {
// Up to this depth the JVMTI frames live on the stack; deeper traces (the
// sampler asks for 1000) take one heap block per call.
constexpr jint kStackFrames = 64;

jint stackTrace(JNIEnv* env, jint depth, jvmtiFrameInfo* frames) {
    jint count = 0;
    jvmtiError error = JVMTI_ERROR_NONE;
    // JVMTI takes a null thread as the current one, so a thread walking itself needs no borrowed
    // reference.
    if (env == hostCurrentEnv()) {
        error = g_HostJvmti->GetStackTrace(nullptr, 0, depth, frames, &count);
    } else {
        TBorrowedThread thread = borrowThread(env);
        if (!thread) return 0;
        error = g_HostJvmti->GetStackTrace(thread.get(), 0, depth, frames, &count);
    }
    return error == JVMTI_ERROR_NONE ? count : 0;
}

jint toCallFrames(const jvmtiFrameInfo* frames, jint count, JVMPI_CallFrame* out) {
    jint kept = 0;
    for (jint i = 0; i < count; ++i) {
        // A frame without a method is dropped and later ones move up: if the second of three has
        // none, kept ends at 2.
        if (!frames[i].method) continue;
        out[kept].method_id = frames[i].method;
        out[kept].lineno = frameLine(frames[i].method, frames[i].location);
        ++kept;
    }
    return kept;
}
}  // namespace

void hostGetCallTrace(JVMPI_CallTrace* trace, jint depth) {
    if (!trace) return;
    trace->num_frames = 0;
    // The caller's array needs room for depth entries, as up to that many are written.
    if (!trace->frames || !trace->env_id || depth <= 0) return;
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
