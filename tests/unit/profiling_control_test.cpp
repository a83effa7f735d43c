// Profiling stopped on a JVM that runs on, and begun again as a fresh profile.
#include <gtest/gtest.h>

#include <algorithm>

#include "agent/profiling_control.h"
#include "agent_fixture.h"
#include "heap/call_frame_pool.h"
#include "heap/instance_table.h"
#include "heap/node_slabs.h"
#include "heap_scenario.h"
#include "sampling/sampler_thread.h"

namespace {
const jobjectID kA = sim::objectId(1);

bool enabled(const std::vector<jint>& events, jint event) {
    return std::find(events.begin(), events.end(), event) != events.end();
}
}  // namespace

class ProfilingControlTest : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        loadAndInit("3,10,0");
        heap::loadClass(vm(), kA, "pkg.A", {{sim::methodId(1), "make"}});
        heap::allocFrom(vm(), mainEnv(), {{3, sim::methodId(1)}}, sim::objectId(100), kA, 0, 4096);
    }
    void TearDown() override {
        pauseSampling(false);
        AgentTest::TearDown();
    }
    std::string histogram() { return text(Java_qelt_trace_Trace_getHeapInfo(mainEnv(), nullptr, 0)); }
};

TEST_F(ProfilingControlTest, AStopEndsTheProfilingEventsAndKeepsWhatWasRecorded) {
    stopProfiling();
    std::vector<jint> events = vm().enabledEvents();
    for (jint off : {JVMPI_EVENT_OBJECT_ALLOC, JVMPI_EVENT_CLASS_LOAD_HOOK, JVMPI_EVENT_MONITOR_WAIT})
        EXPECT_FALSE(enabled(events, off)) << off;
    // Classes and threads are still registered, and the table still learns of frees.
    for (jint on : {JVMPI_EVENT_CLASS_LOAD, JVMPI_EVENT_THREAD_START, JVMPI_EVENT_OBJECT_FREE})
        EXPECT_TRUE(enabled(events, on)) << on;
    EXPECT_TRUE(samplingPaused());
    EXPECT_EQ(histogram(), "pkg.A 1 4096\n");
    EXPECT_EQ(profilingCounts().liveObjects, 1u);
}

TEST_F(ProfilingControlTest, AStartAgainBeginsAFreshProfileWithItsOwnOptions) {
    stopProfiling();
    restartProfiling("2,10,1");
    EXPECT_EQ(histogram(), "");
    EXPECT_EQ(profilingCounts().liveObjects, 0u);
    std::vector<jint> events = vm().enabledEvents();
    EXPECT_TRUE(enabled(events, JVMPI_EVENT_OBJECT_ALLOC));
    EXPECT_FALSE(enabled(events, JVMPI_EVENT_CLASS_LOAD_HOOK));
    EXPECT_FALSE(samplingPaused());
    // Sampling asked for now, and not at the first start: its thread starts, once.
    EXPECT_EQ(vm().systemThreads().size(), 1u);
    stopProfiling();
    restartProfiling("2,10,1");
    EXPECT_EQ(vm().systemThreads().size(), 1u);
    heap::allocFrom(vm(), mainEnv(), {{3, sim::methodId(1)}}, sim::objectId(101), kA, 0, 2048);
    EXPECT_EQ(histogram(), "pkg.A 1 2048\n");
}

// Trace slots are cut as long as the depth: a deeper one after the restart
// must not read or write beyond the slots of the shallower one.
TEST_F(ProfilingControlTest, ADeeperTraceAfterAStartAgainHasSlotsOfItsOwnLength) {
    stopProfiling();
    restartProfiling("2,40,0");
    std::vector<sim::Frame> deep;
    for (int frame = 0; frame < 40; ++frame) deep.push_back({frame + 1, sim::methodId(1)});
    constexpr int kObjects = 12000;  // beyond the slots a 10-frame pool cut first
    for (int i = 0; i < kObjects; ++i)
        heap::allocFrom(vm(), mainEnv(), deep, sim::objectId(1000 + i), kA, 0, 16);
    EXPECT_EQ(histogram(), "pkg.A " + std::to_string(kObjects) + " " + std::to_string(kObjects * 16) + "\n");
    const TInstanceInfo* last = heap::liveRecord(sim::objectId(1000 + kObjects - 1));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->trace().num_frames, 40);
    EXPECT_EQ(last->trace().frames[39].lineno, 40);
}

// Each start empties the table and unmaps its nodes' slabs, so the memory
// of a profile goes back to the system with it; the pool's trace chunks
// are kept, and the next profile's records take them.
TEST_F(ProfilingControlTest, AStartAgainGivesTheTableBackAndReusesTheTraceChunks) {
    constexpr int kObjects = 3000;
    auto allocateAll = [this] {
        for (int i = 0; i < kObjects; ++i)
            heap::allocFrom(vm(), mainEnv(), {{i + 1, sim::methodId(1)}}, sim::objectId(1000 + i), kA, 0, 16);
    };
    allocateAll();
    TNodeSlabCounts whileFull = nodeSlabCounts();
    ASSERT_GT(whileFull.blocksInUse, 0u);
    ASSERT_GT(whileFull.bytesMapped, 0u);
    const JVMPI_CallFrame* chunk = nullptr;
    {
        CLocker<TMutex> lock(g_CSInstances);
        ASSERT_FALSE(g_CallFramePool.m_Chunks.empty());
        chunk = g_CallFramePool.m_Chunks[0].get();
    }
    stopProfiling();
    restartProfiling("3,10,0");
    EXPECT_EQ(nodeSlabCounts().blocksInUse, 0u);
    EXPECT_EQ(nodeSlabCounts().bytesMapped, 0u);
    {
        CLocker<TMutex> lock(g_CSInstances);
        EXPECT_EQ(g_CallFramePool.m_Chunks[0].get(), chunk);
        EXPECT_EQ(g_CallFramePool.slotsInUse(), 0u);
    }
    allocateAll();
    EXPECT_EQ(nodeSlabCounts().blocksInUse, whileFull.blocksInUse);
    EXPECT_EQ(nodeSlabCounts().bytesMapped, whileFull.bytesMapped);
    EXPECT_EQ(histogram(), "pkg.A " + std::to_string(kObjects) + " " + std::to_string(kObjects * 16) + "\n");
    const TInstanceInfo* last = heap::liveRecord(sim::objectId(1000 + kObjects - 1));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->trace().frames, chunk + static_cast<size_t>(kObjects - 1) * 10);
    EXPECT_EQ(last->trace().frames[0].lineno, kObjects);
    EXPECT_EQ(last->trace().frames[1].method_id, nullptr);  // nothing left of the last profile's traces
    // Another depth cuts its slots anew.
    stopProfiling();
    restartProfiling("3,12,0");
    CLocker<TMutex> lock(g_CSInstances);
    EXPECT_EQ(g_CallFramePool.slotCount(), 0u);
}
