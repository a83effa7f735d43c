// The trace of a stack deeper than the depth asked for: its innermost
// frames, the cut's marker and the stack's outermost frames, from the same
// walk or as noted before; any trace that fits is the walk itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jvmti/classes/marker_class.h"
#include "jvmti/stacks/deep_trace.h"
#include "jvmti/stacks/line_numbers.h"

namespace {
constexpr jint kDepth = 200;  // the sampler asks for 1000; any depth from kLeastDepthToCut on cuts alike
constexpr jint kBound = 2048;

// Frames with ids and bytecode indices of their own, so that every frame
// of a trace can be traced back to its place.
std::vector<JVMPI_CallFrame> framesFrom(uintptr_t base, jint count) {
    std::vector<JVMPI_CallFrame> frames;
    for (jint i = 0; i < count; ++i)
        frames.push_back({i, reinterpret_cast<jmethodID>(base + 16 * static_cast<uintptr_t>(i))});
    return frames;
}

// Where the frames of a trace come from, in order: a run of the walk, a run
// of the outermost frames noted apart, or the marker.
enum class ESource { Walk, Noted, Marker };
struct TRun {
    ESource source;
    jint first;
    jint count;
};

struct TCase {
    const char* name;
    jint walked;
    jint noted;  // outermost frames known apart from the walk; -1: the walk's own last ones
    jint depth;
    std::vector<TRun> expected;
};

std::string describe(const JVMPI_CallFrame& frame) {
    return std::to_string(reinterpret_cast<uintptr_t>(frame.method_id)) + ":" + std::to_string(frame.lineno);
}
}  // namespace

TEST(HostDeepTrace, ADeeperStackKeepsItsInnermostAndOutermostFramesAroundTheMarker) {
    const jint inner = kDepth - 1 - kKeptOutermostFrames;
    const TCase cases[] = {
        {"shallower than the depth", 150, -1, kDepth, {{ESource::Walk, 0, 150}}},
        {"exactly the depth", kDepth, -1, kDepth, {{ESource::Walk, 0, kDepth}}},
        {"one deeper than the depth", kDepth + 1, -1, kDepth,
         {{ESource::Walk, 0, inner}, {ESource::Marker, 0, 1}, {ESource::Walk, kDepth + 1 - 32, 32}}},
        {"deeper than the depth, the walk reaches the bottom", 1501, -1, kDepth,
         {{ESource::Walk, 0, inner}, {ESource::Marker, 0, 1}, {ESource::Walk, 1501 - 32, 32}}},
        {"deeper than the walk's bound, the bottom noted", kBound, 32, kDepth,
         {{ESource::Walk, 0, inner}, {ESource::Marker, 0, 1}, {ESource::Noted, 0, 32}}},
        {"deeper than the bound, a noted bottom of fewer frames", kBound, 5, kDepth,
         {{ESource::Walk, 0, kDepth - 6}, {ESource::Marker, 0, 1}, {ESource::Noted, 0, 5}}},
        {"deeper than the bound, no bottom known", kBound, 0, kDepth, {{ESource::Walk, 0, kDepth}}},
        {"an allocation's few frames are never cut", 1501, -1, 10, {{ESource::Walk, 0, 10}}},
    };
    for (const TCase& c : cases) {
        std::vector<JVMPI_CallFrame> walk = framesFrom(0x100000, c.walked);
        std::vector<JVMPI_CallFrame> noted = framesFrom(0x900000, c.noted > 0 ? c.noted : 0);
        TStackWalk stack{walk.data(), c.walked, nullptr, 0};
        if (c.noted < 0) {
            stack.outermost = walk.data();
            stack.outermostCount = c.walked;
        } else if (c.noted > 0) {
            stack.outermost = noted.data();
            stack.outermostCount = c.noted;
        }
        std::vector<JVMPI_CallFrame> out(static_cast<size_t>(c.depth), JVMPI_CallFrame{0, nullptr});
        jint count = composeTrace(stack, out.data(), c.depth);

        std::vector<std::string> expected;
        for (const TRun& run : c.expected) {
            for (jint i = run.first; i < run.first + run.count; ++i) {
                if (run.source == ESource::Marker)
                    expected.push_back(describe({kNoLineNumber, cutMarkerMethod()}));
                else
                    expected.push_back(describe(run.source == ESource::Walk ? walk[i] : noted[i]));
            }
        }
        std::vector<std::string> got;
        for (jint i = 0; i < count; ++i) got.push_back(describe(out[i]));
        EXPECT_EQ(expected, got) << c.name;
    }
}

TEST(HostDeepTrace, NoWalkGivesNoTrace) {
    JVMPI_CallFrame out[kLeastDepthToCut];
    EXPECT_EQ(0, composeTrace(TStackWalk{}, out, kLeastDepthToCut));
}
