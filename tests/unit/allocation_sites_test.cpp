// The allocation-site report through getAllocationSites: the merged tree of
// a type's allocation traces, and which objects make it up.
#include <gtest/gtest.h>

#include "agent_fixture.h"
#include "heap_scenario.h"

namespace {
using heap::object;
const jobjectID kS = sim::objectId(1);
const jobjectID kTwin1 = sim::objectId(2);
const jobjectID kTwin2 = sim::objectId(3);
// No test loads this class, so objects allocated with it are reported under the name "unknown".
const jobjectID kUnregistered = sim::objectId(4);
const jmethodID kA = sim::methodId(1);
const jmethodID kB = sim::methodId(2);
const jmethodID kM = sim::methodId(3);
const jmethodID kC = sim::methodId(4);
const jmethodID kX = sim::methodId(5);

// A stack of the given methods, innermost first, each at line 1.
std::vector<sim::Frame> stack(std::initializer_list<jmethodID> methods) {
    std::vector<sim::Frame> frames;
    for (jmethodID method : methods) frames.push_back({1, method});
    return frames;
}
}  // namespace

// Each test calls start before alloc or sites, because start initialises the agent and loads the
// classes whose names the reports print.
class AllocationSitesTest : public AgentTest {
protected:
    // The second number in options limits the frames kept per trace: "2,3,0" keeps the innermost
    // three.
    void start(const char* options) {
        loadAndInit(options);
        heap::loadClass(vm(), kS, "pkg.S", {{kA, "a"}, {kB, "b"}, {kM, "m"}, {kC, "c"}, {kX, "x"}});
        heap::loadClass(vm(), kTwin1, "pkg.Twin");
        heap::loadClass(vm(), kTwin2, "pkg.Twin");
    }

    // With code 0 the object is a plain instance of classId; an array code such as JVMPI_CLASS or
    // JVMPI_INT makes it an array.
    void alloc(uintptr_t n, std::vector<sim::Frame> frames, jint size, jobjectID classId = kS,
               jint code = 0) {
        heap::allocFrom(vm(), mainEnv(), std::move(frames), object(n), classId, code, size);
    }

    // A null report becomes "(null)", which keeps it distinct from a report holding just a root
    // with zero counts.
    std::string sites(const std::string& name) {
        jbyteArray report = Java_qelt_trace_Trace_getAllocationSites(mainEnv(), nullptr, bytes(name));
        return report ? text(report) : "(null)";
    }
};

// A node prints its total count and bytes, then its own count and bytes. Only m, the innermost
// frame, owns the two objects (16 + 24 = 40); its callers carry them in their totals alone.
TEST_F(AllocationSitesTest, TracesMergeFromTheOutermostFrameInward) {
    start("2,10,0");
    alloc(1, stack({kM, kB, kA}), 16);
    alloc(2, stack({kM, kB, kA}), 24);
    EXPECT_EQ(sites("pkg.S"),
              "??? 2 40 0 0\n+\n"
              "pkg.S.a(()V) 2 40 0 0\n+\n"
              "pkg.S.b(()V) 2 40 0 0\n+\n"
              "pkg.S.m(()V) 2 40 2 40\n+\n-\n-\n-\n-\n");

    // This stack shares only a with the earlier ones, so m under c is a separate node from m under
    // b, and a totals 40 + 8 = 48.
    alloc(3, stack({kM, kC, kA}), 8);
    EXPECT_EQ(sites("pkg.S"),
              "??? 3 48 0 0\n+\n"
              "pkg.S.a(()V) 3 48 0 0\n+\n"
              "pkg.S.b(()V) 2 40 0 0\n+\n"
              "pkg.S.m(()V) 2 40 2 40\n+\n-\n-\n"
              "pkg.S.c(()V) 1 8 0 0\n+\n"
              "pkg.S.m(()V) 1 8 1 8\n+\n-\n-\n-\n-\n");
}

// Nodes are told apart by method, not line: m gets 16 + 16 = 32 bytes, and a adds its own 4 for a
// total of 36.
TEST_F(AllocationSitesTest, OneMethodAtTwoLinesIsOneNode) {
    start("2,10,0");
    alloc(1, {{10, kM}, {5, kA}}, 16);
    alloc(2, {{20, kM}, {5, kA}}, 16);
    alloc(3, {{7, kA}}, 4);  // allocated in a itself
    EXPECT_EQ(sites("pkg.S"),
              "??? 3 36 0 0\n+\n"
              "pkg.S.a(()V) 3 36 1 4\n+\n"
              "pkg.S.m(()V) 2 32 2 32\n+\n-\n-\n-\n");
}

// The first trace loses x and c, so b appears twice: below a, and directly below the root for the
// second trace.
TEST_F(AllocationSitesTest, TruncatedTracesStartAtTheirOutermostCapturedFrame) {
    start("2,3,0");
    alloc(1, stack({kM, kB, kA, kX, kC}), 16);  // captured: m, b, a
    alloc(2, stack({kM, kB}), 8);
    EXPECT_EQ(sites("pkg.S"),
              "??? 2 24 0 0\n+\n"
              "pkg.S.a(()V) 1 16 0 0\n+\n"
              "pkg.S.b(()V) 1 16 0 0\n+\n"
              "pkg.S.m(()V) 1 16 1 16\n+\n-\n-\n-\n"
              "pkg.S.b(()V) 1 8 0 0\n+\n"
              "pkg.S.m(()V) 1 8 1 8\n+\n-\n-\n-\n");
}

// Object 1 is delivered second but decides the class id, kTwin2. The sum is 20 + 30 = 50; the 10
// bytes of kTwin1 stay out despite the equal name.
TEST_F(AllocationSitesTest, OnlyTheClassIdOfTheFirstObjectOfTheNameIsMerged) {
    start("2,10,0");
    alloc(2, stack({kB}), 10, kTwin1);
    alloc(1, stack({kA}), 20, kTwin2);  // the lowest object id
    alloc(3, stack({kA}), 30, kTwin2);
    EXPECT_EQ(sites("pkg.Twin"), "??? 2 50 0 0\n+\npkg.S.a(()V) 2 50 2 50\n+\n-\n-\n");
}

TEST_F(AllocationSitesTest, TheNameSelectsTheTypeByCodeAndClass) {
    start("2,10,0");
    alloc(1, stack({kA}), 11);
    alloc(2, stack({kA}), 12, kS, JVMPI_CLASS);
    // For an int array the class id plays no part in the name: both objects count as "int[]", 13 +
    // 14 = 27 bytes.
    alloc(3, stack({kA}), 13, kS, JVMPI_INT);
    alloc(4, stack({kA}), 14, kS, JVMPI_INT);
    alloc(5, stack({kA}), 15, kUnregistered);
    // The explicit length 8 keeps the zero byte and the brackets after it in the string; a plain
    // literal would end at the zero byte.
    const std::pair<std::string, std::string> cases[] = {
        {"pkg.S", "??? 1 11 0 0"},
        {std::string("pkg.S\0[]", 8), "??? 1 11 0 0"},  // cut at the zero byte
        {"pkg.S[]", "??? 1 12 0 0"},
        {"int[]", "??? 2 27 0 0"},
        {"unknown", "??? 1 15 0 0"},
        {"pkg.Nothing", "(null)"},
        {"", "(null)"},
    };
    for (const auto& c : cases) {
        std::string report = sites(c.first);
        EXPECT_EQ(report.substr(0, report.find('\n')), c.second) << c.first;
    }
}

TEST_F(AllocationSitesTest, ObjectsWithoutTracesGiveTheRootAlone) {
    for (const char* options : {"2,0,0", "2,10,0"}) {
        // Each pass starts from a freshly reset agent, so the second set of options is tested
        // without state from the first.
        sim::resetAgent();
        startVm();
        start(options);
        vm().deliverAlloc(mainEnv(), object(1), kS, 0, 16);  // main has no scripted stack
        EXPECT_EQ(sites("pkg.S"), "??? 0 0 0 0\n+\n-\n") << options;
    }
}

// A loaded class with no objects gives null, whereas an object without a trace still gives a root.
TEST_F(AllocationSitesTest, NullArgumentAndEmptyTableGiveNull) {
    start("2,10,0");
    EXPECT_EQ(Java_qelt_trace_Trace_getAllocationSites(mainEnv(), nullptr, nullptr), nullptr);
    EXPECT_EQ(sites("pkg.S"), "(null)");
}
