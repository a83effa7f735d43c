// The trace of a stack deeper than the depth asked for. Given only its
// innermost frames, the agent's call tree would take each trace's last frame
// for the thread's root, a frame that differs from walk to walk, and start
// the tree over each time. So such a trace holds its innermost frames, one
// frame that marks the cut (classes/marker_class.h), and the thread's
// outermost frames: the tree keeps its root, and the flame graph shows where
// frames were left out.
#ifndef QUARNEL_JVMTI_STACKS_DEEP_TRACE_H
#define QUARNEL_JVMTI_STACKS_DEEP_TRACE_H

#include "jvm/jvmpi.h"

// The outermost frames a cut trace keeps: enough for a thread's start and
// the framework it runs under.
constexpr jint kKeptOutermostFrames = 32;

// A trace asked for fewer frames is not cut: the few frames of an
// allocation site are its innermost ones.
constexpr jint kLeastDepthToCut = 4 * kKeptOutermostFrames;

// A whole walk of a stack, innermost first, and the stack's outermost frames
// (innermost first too): the walk's own last ones when it reached them, or
// as known otherwise when it stopped at its bound; none when not known.
struct TStackWalk {
    const JVMPI_CallFrame* frames = nullptr;
    jint count = 0;
    const JVMPI_CallFrame* outermost = nullptr;
    jint outermostCount = 0;
};

// Fills `out` with at most `depth` frames and gives their number: the walk
// itself when it fits; else its innermost frames, the marker (no line) and
// the outermost frames, depth frames in all; else (a small depth, or no
// outermost frame known) the walk's innermost depth frames. Lines are not
// touched: the walk's as they are, the marker's none.
jint composeTrace(const TStackWalk& walk, JVMPI_CallFrame* out, jint depth);

#endif
