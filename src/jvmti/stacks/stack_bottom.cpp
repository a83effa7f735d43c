#include "jvmti/stacks/stack_bottom.h"

#include <jvmti.h>

#include <algorithm>

#include "jvmti/host_state.h"
#include "jvmti/host_stats.h"
#include "jvmti/stacks/walk_frames.h"
#include "jvmti/threads/thread_table.h"

namespace {
// The oldest frames of the stack: a negative start depth counts from below
// the outermost frame. The JVM walks the whole stack for it, by handshake,
// which is why it is asked for so seldom.
bool bottomByStackTrace(JNIEnv* env, TStackBottom* bottom) {
    if (g_HostDead.load(std::memory_order_acquire)) return false;
    TBorrowedThread thread = borrowThread(env);
    if (!thread) return false;
    jvmtiFrameInfo frames[kKeptOutermostFrames];
    jint count = 0;
    if (g_HostJvmti->GetStackTrace(thread.get(), -kKeptOutermostFrames, kKeptOutermostFrames, frames,
                                   &count) != JVMTI_ERROR_NONE)
        return false;  // among others, a stack no longer that deep
    bottom->count = walkFramesOf(frames, count, bottom->frames);
    bottom->uses = 0;
    return bottom->count > 0;
}
}  // namespace

void noteStackBottom(JNIEnv* env, const JVMPI_CallFrame* walk, jint count) {
    TStackBottom bottom;
    bottom.count = std::min(count, kKeptOutermostFrames);
    std::copy(walk + count - bottom.count, walk + count, bottom.frames);
    writeStackBottom(env, bottom);
}

bool stackBottomOf(JNIEnv* env, TStackBottom* bottom) {
    if (readStackBottom(env, bottom) && bottom->uses <= kStackBottomUses) {
        if (bottom->count > 0) countCutTrace(ECutBottom::Noted);
        return bottom->count > 0;
    }
    // A failure is noted too, as no frames, so that it is not asked for
    // again at every trace.
    if (!bottomByStackTrace(env, bottom)) *bottom = TStackBottom{};
    writeStackBottom(env, *bottom);
    if (bottom->count > 0) countCutTrace(ECutBottom::Learnt);
    return bottom->count > 0;
}
