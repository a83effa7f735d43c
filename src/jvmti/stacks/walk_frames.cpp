#include "jvmti/stacks/walk_frames.h"

#include "jvmti/classes/marker_class.h"
#include "jvmti/stacks/line_cache.h"
#include "jvmti/stacks/line_numbers.h"

jint walkFramesOf(const jvmtiFrameInfo* frames, jint count, JVMPI_CallFrame* out) {
    jint kept = 0;
    for (jint i = 0; i < count; ++i) {
        if (!frames[i].method) continue;
        jlocation at = frames[i].location;
        out[kept].method_id = frames[i].method;
        out[kept].lineno = at == kNativeLocation ? kNativeLineNumber : static_cast<jint>(at);
        ++kept;
    }
    return kept;
}

// A frame at the same place as the one before it (a recursion's frames,
// one call site over and over) has its line: deep recursions look up one.
void mapWalkLines(JVMPI_CallFrame* frames, jint count) {
    jmethodID lastMethod = nullptr;
    jint lastBci = 0;
    jint lastLine = 0;
    for (jint i = 0; i < count; ++i) {
        if (isCutMarker(frames[i].method_id)) continue;
        jint bci = frames[i].lineno;
        if (frames[i].method_id != lastMethod || bci != lastBci) {
            lastMethod = frames[i].method_id;
            lastBci = bci;
            lastLine = bci == kNativeLineNumber ? kNativeLineNumber : frameLine(lastMethod, bci);
        }
        frames[i].lineno = lastLine;
    }
}
