// Each thread finds its own cell once (the thread table, under its lock)
// and keeps it in a thread-local: an allocation's callback costs two
// atomic operations on a cell no other thread writes but the owner's own
// signal handler.
#include "jvmti/stacks/callback_walks.h"

#include <jvmti.h>

#include <cstdint>
#include <cstring>

#include "jvmti/host_state.h"
#include "jvmti/host_stats.h"
#include "jvmti/stacks/cpu_ticks.h"
#include "jvmti/stacks/line_numbers.h"
#include "jvmti/stacks/stepping_walk.h"
#include "jvmti/threads/thread_table.h"

namespace {
// A thread without a cell yet (ticks not on) looks again after so many
// callbacks.
constexpr uint32_t kLookAgainEvery = 4096;

struct TOwnCell {
    JNIEnv* env = nullptr;
    TTickCell* cell = nullptr;
    uint32_t untilNextLook = 0;
    bool closed = false;
};
thread_local TOwnCell t_Own;

TTickCell* ownCell(JNIEnv* env) {
    TOwnCell& own = t_Own;
    if (own.closed || !env) return nullptr;
    if (own.env == env && (own.cell || own.untilNextLook-- > 0)) return own.cell;
    own.env = env;
    own.cell = ownTickCell(env);
    own.untilNextLook = kLookAgainEvery;
    return own.cell;
}

static_assert(sizeof(jvmtiFrameInfo) == sizeof(JVMPI_CallFrame), "a JVMTI frame turns into a JVMPI one in place");

// The calling thread's stack into its cell, as a tick's walk would be: the
// JVMTI frames land in the cell's own buffer and are turned in place.
void walkSelfIntoCell(TTickCell* cell) {
    JVMPI_CallFrame* frames = claimOwnTickWalk(cell);
    if (!frames) return;
    jint count = 0;
    if (g_HostJvmti->GetStackTrace(nullptr, 0, kTickFrames, reinterpret_cast<jvmtiFrameInfo*>(frames), &count) !=
        JVMTI_ERROR_NONE) {
        publishOwnTickWalk(cell, kWalkNotWalkableNotJava);
        return;
    }
    for (jint i = 0; i < count; ++i) {
        jvmtiFrameInfo frame;
        std::memcpy(&frame, &frames[i], sizeof frame);
        jint bci = frame.location == kNativeLocation ? kNativeLineNumber : static_cast<jint>(frame.location);
        JVMPI_CallFrame turned{bci, frame.method};
        std::memcpy(&frames[i], &turned, sizeof turned);
    }
    publishOwnTickWalk(cell, count);
    countCallbackWalk();
}
}  // namespace

THostCallbackScope::THostCallbackScope(JNIEnv* env) : m_Cell(ownCell(env)) {
    if (m_Cell) enterHostCallback(m_Cell);
}

THostCallbackScope::~THostCallbackScope() {
    if (m_Cell && leaveHostCallback(m_Cell)) walkSelfIntoCell(m_Cell);
}

void forgetOwnTickCell() {
    t_Own = TOwnCell{};
    t_Own.closed = true;
}
