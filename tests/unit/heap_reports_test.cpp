// What the two heap reports share at their Java end: the array they return,
// and the lock they must have let go of before they make it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "agent_fixture.h"
#include "base/handles_and_locks.h"
#include "base/line_names.h"
#include "heap_scenario.h"

namespace {
const jobjectID kA = sim::objectId(1);

jbyteArray heapInfo(JNIEnv* env) {
    return Java_qelt_trace_Trace_getHeapInfo(env, nullptr, 0);
}
}  // namespace

class HeapReportsTest : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        loadAndInit("2,10,0");
        heap::loadClass(vm(), kA, "pkg.A", {{sim::methodId(1), "make"}});
        heap::allocFrom(vm(), mainEnv(), {{3, sim::methodId(1)}}, sim::objectId(100), kA, 0, 4096);
        m_Name = bytes("pkg.A");
    }

    jbyteArray sites() { return Java_qelt_trace_Trace_getAllocationSites(mainEnv(), nullptr, m_Name); }

    jbyteArray m_Name = nullptr;
};

TEST_F(HeapReportsTest, AnArrayTheJvmCannotMakeGivesNull) {
    vm().failNewByteArray(true);
    EXPECT_EQ(heapInfo(mainEnv()), nullptr);
    EXPECT_EQ(sites(), nullptr);
    vm().failNewByteArray(false);
    EXPECT_EQ(text(heapInfo(mainEnv())), "pkg.A 1 4096\n");
}

// Type and method names with control characters: each type keeps one
// histogram line and is found again by its own name (as the JVM gives it,
// not as the line writes it), its tree under its own escaped method names.
TEST_F(HeapReportsTest, NamesWithControlCharactersStayOnTheirLinesAndFindTheirSites) {
    const std::string types[] = {"Odd\nName 1 99999", "Col\tA", "Col_A", std::string(300, 'L')};
    for (size_t i = 0; i < 4; ++i) {
        jobjectID classId = sim::objectId(10 + i);
        jmethodID make = sim::methodId(10 + i);
        heap::loadClass(vm(), classId, types[i], {{make, "ma\nke" + std::to_string(i)}});
        heap::allocFrom(vm(), mainEnv(), {{3, make}}, sim::objectId(200 + i), classId, 0, 2000 + 100 * i);
    }
    std::string histogram = text(heapInfo(mainEnv()));
    for (size_t i = 0; i < 4; ++i) {
        std::string line = lineName(types[i]) + " 1 " + std::to_string(2000 + 100 * i) + "\n";
        EXPECT_NE(histogram.find(line), std::string::npos) << line;
        jbyteArray tree = Java_qelt_trace_Trace_getAllocationSites(mainEnv(), nullptr, bytes(types[i]));
        ASSERT_NE(tree, nullptr) << lineName(types[i]);
        EXPECT_EQ(text(tree), "??? 1 " + std::to_string(2000 + 100 * i) + " 0 0\n+\n" + lineName(types[i]) +
                                  ".ma\\nke" + std::to_string(i) + "(()V) 1 " +
                                  std::to_string(2000 + 100 * i) + " 1 " + std::to_string(2000 + 100 * i) +
                                  "\n+\n-\n-\n");
    }
    EXPECT_EQ(std::count(histogram.begin(), histogram.end(), '\n'), 5);  // pkg.A's and the four
    EXPECT_EQ(Java_qelt_trace_Trace_getAllocationSites(mainEnv(), nullptr, bytes(lineName(types[0]))),
              nullptr);
}

using HeapReportsDeathTest = HeapReportsTest;

// Making the array raises OBJECT_ALLOC on the calling thread, whose handling
// takes g_CSInstances: a report still holding it would never return.
TEST_F(HeapReportsDeathTest, ReportsLetGoOfTheLockBeforeMakingTheirArray) {
    auto bothReports = [this] {
        alarm(10);
        vm().raiseAllocForNewArrays(true);
        jbyteArray histogram = heapInfo(mainEnv());
        jbyteArray tree = sites();
        bool recorded = heap::liveRecord(reinterpret_cast<jobjectID>(histogram)) &&
                        heap::liveRecord(reinterpret_cast<jobjectID>(tree));
        std::fprintf(stderr, "%s|%s", text(histogram).c_str(), recorded ? "recorded" : "not recorded");
        std::exit(0);
    };
    EXPECT_EXIT(bothReports(), ::testing::ExitedWithCode(0), "^pkg.A 1 4096\n\\|recorded$");
}
