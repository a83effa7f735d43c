// The live-object table through OBJECT_ALLOC and OBJECT_FREE of the
// simulated JVM.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "agent/profiling_control.h"
#include "agent_fixture.h"
#include "base/tick_count.h"
#include "heap/call_frame_pool.h"
#include "heap/instance_table.h"
#include "heap/live_objects.h"
#include "heap/trace_depth.h"
#include "heap_scenario.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using LiveObjectsTest = AgentTest;

namespace {
using heap::object;
const jobjectID kClass = sim::objectId(1);

// A stack `depth` frames deep: method i+1 at line 100+i, innermost first.
std::vector<sim::Frame> stackOf(int depth, uintptr_t firstMethod = 1) {
    std::vector<sim::Frame> frames;
    for (int i = 0; i < depth; ++i) frames.push_back({100 + i, sim::methodId(firstMethod + i)});
    return frames;
}

// The ids stackOf gives for the same first method and depth, to compare with a recorded trace.
std::vector<jmethodID> methods(uintptr_t first, int count) {
    std::vector<jmethodID> ids;
    for (int i = 0; i < count; ++i) ids.push_back(sim::methodId(first + i));
    return ids;
}

// The trace buffers the records hold, and the slots the pool has grown to.
size_t buffersHeld() {
    // The lock of the instance table covers the pool too, so the count is not read halfway through
    // a change.
    CLocker<TMutex> lock(g_CSInstances);
    return g_CallFramePool.slotsInUse();
}

size_t poolSlots() {
    CLocker<TMutex> lock(g_CSInstances);
    return g_CallFramePool.slotCount();
}

const JVMPI_CallFrame* bufferOf(jobjectID object) {
    return heap::liveRecord(object)->trace().frames;
}
}  // namespace

TEST_F(LiveObjectsTest, EventsBeforeInitDoneLeaveTheTableAlone) {
    ASSERT_EQ(load("2,10,0"), JNI_OK);
    {
        // The row is planted by hand because an allocation event would be ignored at this point,
        // and the free below needs something it could wrongly remove. The scope releases the lock
        // before any event is delivered.
        CLocker<TMutex> lock(g_CSInstances);
        g_Instances.try_emplace(object(1));
    }
    vm().deliverAlloc(mainEnv(), object(2), kClass, 0, 16);
    vm().deliverFree(object(1));
    // One row means both events were dropped: object 2 was not added and object 1 was not removed.
    EXPECT_EQ(heap::liveCount(), 1u);
    EXPECT_NE(heap::liveRecord(object(1)), nullptr);
    EXPECT_TRUE(vm().callTraceDepths().empty());

    // The same two events now take effect, so it was the missing init-done that held them back and
    // not their ids.
    vm().deliver(JVMPI_EVENT_JVM_INIT_DONE);
    vm().deliverAlloc(mainEnv(), object(2), kClass, 0, 16);
    vm().deliverFree(object(1));
    EXPECT_EQ(heap::liveRecord(object(1)), nullptr);
    EXPECT_NE(heap::liveRecord(object(2)), nullptr);
}

TEST_F(LiveObjectsTest, AnAllocationIsRecordedWithItsTraceCutToTheDepth) {
    struct DepthCase {
        const char* options;
        int stackDepth;
        int recorded;
    };
    const DepthCase cases[] = {{"2,10,0", 25, 10}, {"2,3,0", 25, 3}, {"2,30,0", 25, 25}, {"2,10,0", 0, 0}};
    for (const DepthCase& c : cases) {
        sim::resetAgent();
        startVm();
        loadAndInit(c.options);
        int64_t before = GetTickCount64();
        heap::allocFrom(vm(), mainEnv(), stackOf(c.stackDepth), object(1), kClass, JVMPI_INT, -8);
        const TInstanceInfo* record = heap::liveRecord(object(1));
        ASSERT_NE(record, nullptr) << c.options;
        EXPECT_EQ(record->m_BasicType, JVMPI_INT);
        EXPECT_EQ(record->m_ClassId, kClass);
        EXPECT_EQ(record->m_Size, -8);  // the 32-bit size, sign-extended
        EXPECT_GE(record->m_BirthTime, before);
        EXPECT_LE(record->m_BirthTime, GetTickCount64());
        EXPECT_THAT(vm().callTraceDepths(), ElementsAre(g_SitesLevel)) << c.options;
        // Even an empty trace keeps a buffer of its own.
        EXPECT_NE(record->trace().frames, nullptr) << c.options;
        EXPECT_EQ(buffersHeld(), 1u) << c.options;
        EXPECT_THAT(heap::traceMethods(*record), ElementsAreArray(methods(1, c.recorded))) << c.options;
        if (c.recorded > 0) {
            EXPECT_EQ(record->trace().frames[c.recorded - 1].lineno, 100 + c.recorded - 1);
        }
        // A copy: the thread's next walk, for another object, leaves it as it was.
        heap::allocFrom(vm(), mainEnv(), stackOf(c.stackDepth, 50), object(2), kClass, 0, 8);
        EXPECT_THAT(heap::traceMethods(*heap::liveRecord(object(1))),
                    ElementsAreArray(methods(1, c.recorded)))
            << c.options;
        // Two empty traces are one trace, and share its buffer.
        EXPECT_EQ(buffersHeld(), c.recorded > 0 ? 2u : 1u) << c.options;
    }
}

TEST_F(LiveObjectsTest, WithoutTracesThePoolIsNeverUsed) {
    for (const char* options : {"2,0,0", "2,-4,0"}) {
        sim::resetAgent();
        startVm();
        loadAndInit(options);
        vm().setCallTrace(mainEnv(), stackOf(5));
        for (uintptr_t n = 1; n <= 3; ++n) vm().deliverAlloc(mainEnv(), object(n), kClass, 0, 24);
        vm().deliverAlloc(mainEnv(), object(2), kClass, 0, 32);
        vm().deliverFree(object(3));
        EXPECT_EQ(heap::liveCount(), 2u) << options;
        for (uintptr_t n : {1, 2}) {
            EXPECT_EQ(heap::liveRecord(object(n))->trace().frames, nullptr) << options;
            EXPECT_EQ(heap::liveRecord(object(n))->trace().num_frames, 0) << options;
        }
        EXPECT_TRUE(vm().callTraceDepths().empty()) << options;
        EXPECT_EQ(poolSlots(), 0u) << options;
    }
}

TEST_F(LiveObjectsTest, ARepeatedAllocationRefreshesTheRecordAndReturnsItsBuffer) {
    loadAndInit("2,10,0");
    heap::allocFrom(vm(), mainEnv(), stackOf(4, 1), object(1), kClass, 0, 16);
    heap::allocFrom(vm(), mainEnv(), stackOf(4, 20), object(2), kClass, 0, 16);
    const JVMPI_CallFrame* first = bufferOf(object(1));
    const JVMPI_CallFrame* second = bufferOf(object(2));
    ASSERT_NE(first, second);
    vm().deliverFree(object(2));  // its buffer goes back
    heap::liveRecord(object(1))->m_BirthTime = 12345;

    const jobjectID otherClass = sim::objectId(2);
    heap::allocFrom(vm(), mainEnv(), stackOf(2, 50), object(1), otherClass, JVMPI_CLASS, 40);
    const TInstanceInfo* record = heap::liveRecord(object(1));
    EXPECT_EQ(record->m_BirthTime, 12345);
    EXPECT_EQ(record->m_BasicType, JVMPI_CLASS);
    EXPECT_EQ(record->m_ClassId, otherClass);
    EXPECT_EQ(record->m_Size, 40);
    EXPECT_THAT(heap::traceMethods(*record), ElementsAreArray(methods(50, 2)));
    // The released buffer was the oldest waiting; the record's old one waits now, alone.
    EXPECT_EQ(record->trace().frames, second);
    EXPECT_EQ(buffersHeld(), 1u);
    heap::allocFrom(vm(), mainEnv(), stackOf(1), object(3), kClass, 0, 8);
    EXPECT_EQ(bufferOf(object(3)), first);
}

TEST_F(LiveObjectsTest, AFreedObjectIsForgottenAndItsIdLaterStartsAFreshRecord) {
    loadAndInit("2,10,0");
    heap::allocFrom(vm(), mainEnv(), stackOf(3), object(1), kClass, 0, 16);
    const JVMPI_CallFrame* buffer = bufferOf(object(1));
    heap::liveRecord(object(1))->m_BirthTime = 12345;
    // A free for an unknown id must change nothing, neither the count nor the other records.
    vm().deliverFree(object(7));  // not in the table
    EXPECT_EQ(heap::liveCount(), 1u);

    vm().deliverFree(object(1));
    EXPECT_EQ(heap::liveCount(), 0u);
    EXPECT_EQ(buffersHeld(), 0u);
    int64_t before = GetTickCount64();
    heap::allocFrom(vm(), mainEnv(), stackOf(3), object(1), kClass, 0, 16);
    // The planted 12345 is gone. A repeated allocation keeps the birth time, but after a free the
    // same id is a new object.
    EXPECT_GE(heap::liveRecord(object(1))->m_BirthTime, before);
    EXPECT_EQ(bufferOf(object(1)), buffer);
}

TEST_F(LiveObjectsTest, IdsInAnyOrderEachKeepOneRecord) {
    loadAndInit("2,10,0");
    // Ids 3 and 9 come twice, so six events leave four records, and the later size wins: 40 over
    // 20, and 50 over 30.
    const std::pair<uintptr_t, jint> allocations[] = {{5, 10}, {3, 20}, {9, 30}, {3, 40}, {9, 50}, {1, 60}};
    for (const auto& allocation : allocations) {
        heap::allocFrom(vm(), mainEnv(), stackOf(1), object(allocation.first), kClass, 0, allocation.second);
    }
    std::vector<std::pair<jobjectID, int64_t>> table;
    {
        // The sizes are copied out under the lock and compared after it is released.
        CLocker<TMutex> lock(g_CSInstances);
        for (const auto& entry : g_Instances) table.emplace_back(entry.first, entry.second.m_Size);
    }
    // Walking the table yields ascending ids, whatever order the events came in.
    EXPECT_THAT(table, ElementsAre(std::make_pair(object(1), 60), std::make_pair(object(3), 40),
                                   std::make_pair(object(5), 10), std::make_pair(object(9), 50)));
}

// A trace is hashed before the table's lock, at the depth of the moment. One
// taken before a start again with a shallower depth is cut to the slot when
// it is stored, and hashed again: it shares the slot of the same cut trace.
TEST_F(LiveObjectsTest, ATraceHashedAtAnEarlierDepthSharesTheSlotOfItsCutTrace) {
    loadAndInit("2,10,0");
    vm().setCallTrace(mainEnv(), stackOf(10));
    TAllocationTaken early = takeAllocationTrace(mainEnv());
    ASSERT_EQ(early.trace.num_frames, 10);
    stopProfiling();
    restartProfiling("2,4,0");
    heap::allocFrom(vm(), mainEnv(), stackOf(10), object(1), kClass, 0, 8);
    JVMPI_Event event{};
    event.event_type = JVMPI_EVENT_OBJECT_ALLOC;
    event.u.obj_alloc = {0, kClass, 0, 16, object(2)};
    {
        CLocker<TMutex> lock(g_CSInstances);
        recordAllocation(&event, early);
    }
    EXPECT_EQ(buffersHeld(), 1u);
    EXPECT_EQ(heap::liveRecord(object(2))->traceSlot(), heap::liveRecord(object(1))->traceSlot());
    EXPECT_THAT(heap::traceMethods(*heap::liveRecord(object(2))), ElementsAreArray(methods(1, 4)));
}
