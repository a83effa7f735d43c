// What the two heap reports share at their Java end: the array they return,
// and the lock they must have let go of before they make it.
#include <gtest/gtest.h>
#include <unistd.h>

#include "agent_fixture.h"
#include "base/handles_and_locks.h"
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
