// Frames of another thread's stack as a walk gives them: the method and, in
// `lineno`, the bytecode index (kNativeLineNumber for a native method), as
// AsyncGetCallTrace fills them. A trace is composed from such frames first
// (deep_trace.h) and its lines are mapped after, so that only the frames
// handed over are looked up, and the cut's marker never is.
#ifndef QUARNEL_JVMTI_STACKS_WALK_FRAMES_H
#define QUARNEL_JVMTI_STACKS_WALK_FRAMES_H

#include <jvmti.h>

#include "jvm/jvmpi.h"

// JVMTI's frames as walk frames; a frame without a method is left out. The
// number of frames written.
jint walkFramesOf(const jvmtiFrameInfo* frames, jint count, JVMPI_CallFrame* out);

// Turns each frame's bytecode index into its source line (line_cache.h);
// the marker of a cut keeps its line (none). On the sampler, outside any
// signal handler.
void mapWalkLines(JVMPI_CallFrame* frames, jint count);

#endif
