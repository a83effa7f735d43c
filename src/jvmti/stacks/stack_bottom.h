// The outermost frames of a thread whose stack is deeper than a walk reaches
// (deep_trace.h). A walk up to its bound has the innermost frames only; the
// outermost ones are those a whole walk of the same thread last reached, or,
// failing that, what JVMTI GetStackTrace gives from the bottom of the stack
// (a negative start depth: a handshake of its own). They are taken again
// from the bottom every kStackBottomUses traces, so what is shown is never
// much older than that: a thread's outermost frames change only when its
// stack unwinds down to them, which a stack this deep seldom does.
#ifndef QUARNEL_JVMTI_STACKS_STACK_BOTTOM_H
#define QUARNEL_JVMTI_STACKS_STACK_BOTTOM_H

#include <cstdint>

#include "jvm/jvmpi.h"
#include "jvmti/stacks/deep_trace.h"

// The frames innermost first, with bytecode indices for lines, as a walk
// gives them; `uses`: the traces it went into since it was noted.
struct TStackBottom {
    jint count = 0;
    uint32_t uses = 0;
    JVMPI_CallFrame frames[kKeptOutermostFrames];
};

// Traces a noted bottom goes into before it is taken from the bottom again.
constexpr uint32_t kStackBottomUses = 512;

// Notes the outermost frames of a whole walk of the thread of `env` that
// reached them (`count` frames, innermost first, more than a trace holds).
void noteStackBottom(JNIEnv* env, const JVMPI_CallFrame* walk, jint count);

// The outermost frames for a walk of the thread that stopped at its bound:
// as noted, or taken from the bottom now. False when neither is had; a
// failure to take them is noted too, and asked again only as a noted bottom
// would be. On the sampler, with no host lock held.
bool stackBottomOf(JNIEnv* env, TStackBottom* bottom);

#endif
