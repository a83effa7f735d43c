/*
 * Judges a walk by comparing its last frame's method with the outermost method noted for the
 * thread's env. Learning notes the bottom of a handshake's walk; judging notes a guess, and only
 * when nothing is known. An ambiguous note carries no method, so walks shorter than the depth then
 * fail.
 */
#include "jvmti/stacks/outermost_frame.h"

#include <jvmti.h>

#include "base/jni_helpers.h"
#include "jvmti/host_state.h"
#include "jvmti/threads/thread_table.h"

namespace {
// The run()V the JVM calls on the thread's object to start it.
TOutermostFrame guessedFrame(JNIEnv* env) {
    TOutermostFrame guess{TOutermostKnowledge::kAmbiguous, nullptr};
    JNIEnv* self = hostCurrentEnv();
    TBorrowedThread thread = borrowThread(env);
    if (!self || !thread) return guess;
    jclass type = self->GetObjectClass(thread.get());
    if (!type) return guess;
    jmethodID run = self->GetMethodID(type, "run", "()V");
    // A failed GetMethodID leaves an exception pending, which must not reach the JNI calls that
    // follow.
    clearPendingException(self);
    self->DeleteLocalRef(type);
    if (run) guess = TOutermostFrame{TOutermostKnowledge::kGuessed, run};
    return guess;
}
}  // namespace

bool walkIsWhole(JNIEnv* env, const JVMPI_CallFrame* frames, jint count, jint depth) {
    if (count >= depth) return true;
    if (count <= 0) return false;
    TOutermostFrame outermost = knownOutermostFrame(env);
    if (outermost.knowledge == TOutermostKnowledge::kNone) {
        outermost = guessedFrame(env);
        // A failed guess is noted too, as ambiguous rather than kNone.
        noteOutermostFrame(env, outermost);
    }
    return outermost.method && frames[count - 1].method_id == outermost.method;
}

void learnOutermostFrame(JNIEnv* env, const JVMPI_CallFrame* frames, jint count, jint depth) {
    if (count <= 0 || count >= depth) return;  // nothing, or not the bottom
    jmethodID bottom = frames[count - 1].method_id;
    for (jint i = 0; i < count - 1; ++i) {
        // With frames run, a, run, a walk cut short after the first run would pass for whole.
        if (frames[i].method_id == bottom) {
            noteOutermostFrame(env, TOutermostFrame{TOutermostKnowledge::kAmbiguous, nullptr});
            return;
        }
    }
    noteOutermostFrame(env, TOutermostFrame{TOutermostKnowledge::kLearnt, bottom});
}
