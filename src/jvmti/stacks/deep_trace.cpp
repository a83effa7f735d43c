#include "jvmti/stacks/deep_trace.h"

#include <algorithm>

#include "jvmti/classes/marker_class.h"
#include "jvmti/stacks/line_numbers.h"

jint composeTrace(const TStackWalk& walk, JVMPI_CallFrame* out, jint depth) {
    if (depth <= 0 || walk.count <= 0) return 0;
    if (walk.count <= depth || depth < kLeastDepthToCut || walk.outermostCount <= 0) {
        jint kept = std::min(walk.count, depth);
        std::copy(walk.frames, walk.frames + kept, out);
        return kept;
    }
    // At least one frame is left out: the walk is deeper than depth, and the
    // outermost frames are the walk's last ones or lie beyond it.
    jint outer = std::min(walk.outermostCount, kKeptOutermostFrames);
    jint inner = depth - 1 - outer;
    std::copy(walk.frames, walk.frames + inner, out);
    out[inner] = JVMPI_CallFrame{kNoLineNumber, cutMarkerMethod()};
    const JVMPI_CallFrame* bottom = walk.outermost + walk.outermostCount - outer;
    std::copy(bottom, bottom + outer, out + inner + 1);
    return depth;
}
