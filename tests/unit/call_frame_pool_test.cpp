// The call-frame pool: slots handed out and taken back, growth, and the
// check of the stored traces before growth.
#include "heap/call_frame_pool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "agent_fixture.h"
#include "heap/trace_depth.h"
#include "heap_scenario.h"

using ::testing::ElementsAre;

namespace {
TCallFramePool& pool() QUARNEL_REQUIRES(g_CSInstances) {
    return g_CallFramePool;
}

jobjectID object(uintptr_t n) {
    return sim::objectId(1000 + n);
}

// The trace that object n is allocated with: two frames, told apart by line.
std::vector<sim::Frame> traceOf(uintptr_t n) {
    return {{static_cast<jint>(n), sim::methodId(n % 7 + 1)}, {-static_cast<jint>(n), sim::methodId(9)}};
}
}  // namespace

class CallFramePoolTest : public AgentTest {
protected:
    JVMPI_CallFrame* slot(int n) QUARNEL_REQUIRES(g_CSInstances) {
        return pool().slotFrames(n);
    }
};

TEST_F(CallFramePoolTest, SlotsComeInOrderAndReleasedOnesAreReusedOldestFirst) {
    for (const char* options : {"2,10,0", "2,3,0"}) {
        sim::resetAgent();
        ASSERT_EQ(load(options), JNI_OK);
        CLocker<TMutex> lock(g_CSInstances);
        JVMPI_CallFrame* first = pool().getCallFrame();
        EXPECT_EQ(first, pool().m_Chunks.at(0).get()) << options;
        EXPECT_EQ(pool().m_NextSlot, 1);
        EXPECT_EQ(pool().m_SlotFlags.size(), 10000u);
        EXPECT_EQ(pool().m_Chunks.size(), 1u);
        for (int n = 1; n < 8; ++n) EXPECT_EQ(pool().getCallFrame(), first + n * g_SitesLevel) << options;

        pool().freeCallFrame(slot(5));
        pool().freeCallFrame(slot(3));
        EXPECT_THAT(pool().m_FreeSlots, ElementsAre(5, 3));
        EXPECT_EQ(pool().m_SlotFlags[5], 0);
        EXPECT_EQ(pool().m_SlotFlags[4], 1);
        EXPECT_EQ(pool().getCallFrame(), slot(5));
        EXPECT_EQ(pool().getCallFrame(), slot(3));
        EXPECT_EQ(pool().getCallFrame(), slot(8));
        EXPECT_EQ(pool().m_NextSlot, 9);
    }
}

TEST_F(CallFramePoolTest, AFrameInsideASlotReleasesThatSlot) {
    ASSERT_EQ(load("2,10,0"), JNI_OK);
    CLocker<TMutex> lock(g_CSInstances);
    for (int n = 0; n < 9; ++n) pool().getCallFrame();
    pool().freeCallFrame(slot(7) + 2);
    pool().freeCallFrame(slot(8) + 9);
    EXPECT_THAT(pool().m_FreeSlots, ElementsAre(7, 8));
    EXPECT_EQ(pool().getCallFrame(), slot(7));
}

TEST_F(CallFramePoolTest, GrowthMovesNoStoredTraceAndReleasesFindTheirSlotInEveryChunk) {
    loadAndInit("2,10,0");
    vm().logCallTraces(false);
    // First an object whose trace came back empty: a fresh, all-zero slot
    // with no method must not count as a corrupt trace.
    JNIEnv* idle = vm().newThread("idle");
    vm().deliverAlloc(idle, object(0), sim::objectId(1), 0, 8);
    for (uintptr_t n = 1; n < 25000; ++n)
        heap::allocFrom(vm(), mainEnv(), traceOf(n), object(n), sim::objectId(1), 0, 8);

    CLocker<TMutex> lock(g_CSInstances);
    EXPECT_EQ(pool().m_SlotFlags.size(), 30000u);
    EXPECT_EQ(pool().m_Chunks.size(), 3u);
    EXPECT_EQ(pool().m_NextSlot, 25000);
    EXPECT_EQ(pool().m_BrokenTraces, 0u);
    for (uintptr_t n = 0; n < 25000; ++n) {
        const JVMPI_CallTrace trace = heap::liveRecord(object(n))->trace();
        // Slots are handed out in order, and the first chunk's never moved.
        ASSERT_EQ(trace.frames, slot(static_cast<int>(n))) << n;
        if (n == 0) {
            EXPECT_EQ(trace.num_frames, 0);
            continue;
        }
        ASSERT_EQ(trace.num_frames, 2) << n;
        std::vector<sim::Frame> expected = traceOf(n);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(trace.frames[i].lineno, expected[i].line) << n;
            EXPECT_EQ(trace.frames[i].method_id, expected[i].method) << n;
        }
    }
    // A frame anywhere in a slot of any chunk releases that slot.
    for (int n : {24999, 3, 10000, 19999, 20000})
        pool().freeCallFrame(slot(n) + n % g_SitesLevel);
    EXPECT_THAT(pool().m_FreeSlots, ElementsAre(24999, 3, 10000, 19999, 20000));
    EXPECT_EQ(pool().m_SlotFlags[10000], 0);
    EXPECT_EQ(pool().m_SlotFlags[10001], 1);
}

using CallFramePoolDeathTest = CallFramePoolTest;

TEST_F(CallFramePoolDeathTest, AStoredTraceWithoutAMethodEndsTheProcessWhenThePoolGrows) {
    auto fillAndGrow = [this] {
        dup2(2, 1);
        loadAndInit("2,10,0");
        vm().logCallTraces(false);
        heap::allocFrom(vm(), mainEnv(), {{7, nullptr}}, object(0), sim::objectId(1), 0, 8);
        for (uintptr_t n = 1; n < 10000; ++n)
            heap::allocFrom(vm(), mainEnv(), traceOf(n), object(n), sim::objectId(1), 0, 8);
        // Shared slots take no room: the pool is still full.
        heap::allocFrom(vm(), mainEnv(), traceOf(1), object(20000), sim::objectId(1), 0, 8);
        std::fprintf(stderr, "full\n");
        // The 10002nd record is in the table when the 10001st trace's slot is asked for.
        heap::allocFrom(vm(), mainEnv(), traceOf(10000), object(10000), sim::objectId(1), 0, 8);
    };
    EXPECT_EXIT(fillAndGrow(), ::testing::ExitedWithCode(1), ::testing::StrEq("full\ndump: 10002\n"));
}

// The verdict is the stored traces', kept as they come and go: a broken
// trace that is gone again no longer stops the growth.
TEST_F(CallFramePoolTest, ABrokenTraceReleasedBeforeTheGrowthStopsNothing) {
    loadAndInit("2,10,0");
    vm().logCallTraces(false);
    heap::allocFrom(vm(), mainEnv(), {{7, nullptr}}, object(0), sim::objectId(1), 0, 8);
    {
        CLocker<TMutex> lock(g_CSInstances);
        EXPECT_EQ(pool().m_BrokenTraces, 1u);
    }
    vm().deliverFree(object(0));
    for (uintptr_t n = 1; n <= 10001; ++n)
        heap::allocFrom(vm(), mainEnv(), traceOf(n), object(n), sim::objectId(1), 0, 8);
    CLocker<TMutex> lock(g_CSInstances);
    EXPECT_EQ(pool().m_BrokenTraces, 0u);
    EXPECT_EQ(pool().m_Chunks.size(), 2u);
}

// Records of the same trace hold one slot, counted; the last of them to die
// releases it, and released slots are still reused oldest first. A trace is
// its frame count and its frames: the same frames with another count, or a
// failure's code, are another trace.
TEST_F(CallFramePoolTest, RecordsOfOneTraceShareItsSlotUntilTheLastOfThemDies) {
    loadAndInit("2,10,0");
    vm().logCallTraces(false);
    for (uintptr_t n = 0; n < 6; ++n)
        heap::allocFrom(vm(), mainEnv(), traceOf(n % 2 + 1), object(n), sim::objectId(1), 0, 8);
    std::vector<sim::Frame> shorter = traceOf(1);
    shorter.pop_back();
    heap::allocFrom(vm(), mainEnv(), shorter, object(6), sim::objectId(1), 0, 8);
    {
        CLocker<TMutex> lock(g_CSInstances);
        EXPECT_EQ(pool().slotsInUse(), 3u);
        EXPECT_EQ(pool().slotUsers(0), 3u);
        EXPECT_EQ(pool().slotUsers(1), 3u);
        EXPECT_EQ(pool().slotUsers(2), 1u);
        for (uintptr_t n = 0; n < 6; ++n) EXPECT_EQ(heap::liveRecord(object(n))->trace().frames, slot(n % 2 == 0 ? 0 : 1));
    }
    for (uintptr_t n : {1, 3, 0, 2}) vm().deliverFree(object(n));
    {
        CLocker<TMutex> lock(g_CSInstances);
        EXPECT_THAT(pool().m_FreeSlots, ElementsAre());
        EXPECT_EQ(pool().slotUsers(0), 1u);
    }
    vm().deliverFree(object(5));
    vm().deliverFree(object(4));
    {
        CLocker<TMutex> lock(g_CSInstances);
        EXPECT_THAT(pool().m_FreeSlots, ElementsAre(1, 0));
        EXPECT_EQ(pool().m_SlotFlags[1], 0);
    }
    // A new trace takes the oldest released slot; the one still shared is found again.
    heap::allocFrom(vm(), mainEnv(), traceOf(3), object(7), sim::objectId(1), 0, 8);
    heap::allocFrom(vm(), mainEnv(), shorter, object(8), sim::objectId(1), 0, 8);
    CLocker<TMutex> lock(g_CSInstances);
    EXPECT_EQ(heap::liveRecord(object(7))->trace().frames, slot(1));
    EXPECT_EQ(heap::liveRecord(object(8))->trace().frames, slot(2));
    EXPECT_EQ(pool().slotUsers(2), 2u);
    EXPECT_EQ(heap::liveRecord(object(7))->trace().frames[0].lineno, 3);
}
