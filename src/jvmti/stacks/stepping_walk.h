// A walk from a signal that does not give up where the thread's pc is in
// code the walker cannot place: the JVM's stubs and intrinsics (SHA-256,
// CRC32, array copies), or a frame being built or torn down. The walker
// then fails with "unknown Java frame" or "not walkable"; the thread's
// caller frame is found instead, by the frame-pointer link the stub pushed
// on entry or by the return address at the top of the stack, and walked
// from there, so the sample is charged to the Java method that was running
// the stub when the thread's millisecond ended. Of the two, the deeper walk
// is kept: stepping by a frame pointer the stub never pushed skips a frame.
// Async-signal-safe; reads only memory inside the thread's stack bounds.
#ifndef QUARNEL_JVMTI_STACKS_STEPPING_WALK_H
#define QUARNEL_JVMTI_STACKS_STEPPING_WALK_H

#include "jvm/jvmpi.h"
#include "jvmti/stacks/stack_bounds.h"

// The JVM's walker: fills `trace` from the thread's state and `ucontext`.
using TRawWalker = void (*)(JVMPI_CallTrace* trace, jint depth, void* ucontext);

// The walker's codes after which a step back is tried.
constexpr jint kWalkNotWalkableNotJava = -4;
constexpr jint kWalkUnknownJavaFrame = -5;
constexpr jint kWalkNotWalkableJava = -6;

// Walks with `walker`, stepping back once where that fails as above. True
// when the walk that counts came from a step back.
bool walkSteppingBack(TRawWalker walker, JVMPI_CallTrace* trace, jint depth, void* ucontext,
                      const TStackBounds& stack);

#endif
