// The live-object table through OBJECT_ALLOC and OBJECT_FREE of the
// simulated JVM.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "agent/globals.h"
#include "agent/tick_count.h"
#include "agent_fixture.h"
#include "heap_scenario.h"
#include "registry/jvm_info.h"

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

std::vector<jmethodID> methods(uintptr_t first, int count) {
    std::vector<jmethodID> ids;
    for (int i = 0; i < count; ++i) ids.push_back(sim::methodId(first + i));
    return ids;
}

TJVMInfo& pool() {
    return *TJVMInfo::instance();
}

JVMPI_CallFrame* slotAddress(int slot) NO_THREAD_SAFETY_ANALYSIS {
    return pool().m_Frames.data() + slot * g_SitesLevel;
}
}  // namespace

TEST_F(LiveObjectsTest, EventsBeforeInitDoneLeaveTheTableAlone) {
    ASSERT_EQ(load("2,10,0"), JNI_OK);
    {
        CLocker<TMutex> lock(g_CSInstances);
        g_Instances.try_emplace(object(1));
    }
    vm().deliverAlloc(mainEnv(), object(2), kClass, 0, 16);
    vm().deliverFree(object(1));
    EXPECT_EQ(heap::liveCount(), 1u);
    EXPECT_NE(heap::liveRecord(object(1)), nullptr);
    EXPECT_TRUE(vm().callTraceDepths().empty());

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
        EXPECT_EQ(record->m_Trace.env_id, mainEnv());
        // Even an empty trace keeps its buffer.
        EXPECT_EQ(record->m_Trace.frames, slotAddress(0)) << c.options;
        EXPECT_THAT(heap::traceMethods(*record), ElementsAreArray(methods(1, c.recorded))) << c.options;
        if (c.recorded > 0) {
            EXPECT_EQ(record->m_Trace.frames[c.recorded - 1].lineno, 100 + c.recorded - 1);
        }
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
            EXPECT_EQ(heap::liveRecord(object(n))->m_Trace.frames, nullptr) << options;
            EXPECT_EQ(heap::liveRecord(object(n))->m_Trace.num_frames, 0) << options;
        }
        EXPECT_TRUE(vm().callTraceDepths().empty()) << options;
        CLocker<TMutex> lock(g_CSInstances);
        EXPECT_TRUE(pool().m_Frames.empty()) << options;
        EXPECT_EQ(pool().m_NextSlot, 0) << options;
        EXPECT_TRUE(pool().m_FreeSlots.empty()) << options;
    }
}

TEST_F(LiveObjectsTest, ARepeatedAllocationRefreshesTheRecordAndReturnsItsBuffer) {
    loadAndInit("2,10,0");
    heap::allocFrom(vm(), mainEnv(), stackOf(4, 1), object(1), kClass, 0, 16);  // slot 0
    heap::allocFrom(vm(), mainEnv(), stackOf(4, 1), object(2), kClass, 0, 16);  // slot 1
    vm().deliverFree(object(2));                                                // slot 1 released
    heap::liveRecord(object(1))->m_BirthTime = 12345;

    const jobjectID otherClass = sim::objectId(2);
    heap::allocFrom(vm(), mainEnv(), stackOf(2, 50), object(1), otherClass, JVMPI_CLASS, 40);
    const TInstanceInfo* record = heap::liveRecord(object(1));
    EXPECT_EQ(record->m_BirthTime, 12345);
    EXPECT_EQ(record->m_BasicType, JVMPI_CLASS);
    EXPECT_EQ(record->m_ClassId, otherClass);
    EXPECT_EQ(record->m_Size, 40);
    EXPECT_THAT(heap::traceMethods(*record), ElementsAreArray(methods(50, 2)));
    // The released slot 1 was the oldest waiting; the record's old slot 0 waits now.
    EXPECT_EQ(record->m_Trace.frames, slotAddress(1));
    {
        CLocker<TMutex> lock(g_CSInstances);
        EXPECT_THAT(pool().m_FreeSlots, ElementsAre(0));
    }
    heap::allocFrom(vm(), mainEnv(), stackOf(1), object(3), kClass, 0, 8);
    EXPECT_EQ(heap::liveRecord(object(3))->m_Trace.frames, slotAddress(0));
}

TEST_F(LiveObjectsTest, AFreedObjectIsForgottenAndItsIdLaterStartsAFreshRecord) {
    loadAndInit("2,10,0");
    heap::allocFrom(vm(), mainEnv(), stackOf(3), object(1), kClass, 0, 16);
    heap::liveRecord(object(1))->m_BirthTime = 12345;
    vm().deliverFree(object(7));  // not in the table
    EXPECT_EQ(heap::liveCount(), 1u);

    vm().deliverFree(object(1));
    EXPECT_EQ(heap::liveCount(), 0u);
    {
        CLocker<TMutex> lock(g_CSInstances);
        EXPECT_THAT(pool().m_FreeSlots, ElementsAre(0));
        EXPECT_EQ(pool().m_SlotFlags[0], 0);
    }
    int64_t before = GetTickCount64();
    heap::allocFrom(vm(), mainEnv(), stackOf(3), object(1), kClass, 0, 16);
    EXPECT_GE(heap::liveRecord(object(1))->m_BirthTime, before);
    EXPECT_EQ(heap::liveRecord(object(1))->m_Trace.frames, slotAddress(0));
}

TEST_F(LiveObjectsTest, IdsInAnyOrderEachKeepOneRecord) {
    loadAndInit("2,10,0");
    const std::pair<uintptr_t, jint> allocations[] = {{5, 10}, {3, 20}, {9, 30}, {3, 40}, {9, 50}, {1, 60}};
    for (const auto& allocation : allocations) {
        heap::allocFrom(vm(), mainEnv(), stackOf(1), object(allocation.first), kClass, 0, allocation.second);
    }
    std::vector<std::pair<jobjectID, int64_t>> table;
    {
        CLocker<TMutex> lock(g_CSInstances);
        for (const auto& entry : g_Instances) table.emplace_back(entry.first, entry.second.m_Size);
    }
    EXPECT_THAT(table, ElementsAre(std::make_pair(object(1), 60), std::make_pair(object(3), 40),
                                   std::make_pair(object(5), 10), std::make_pair(object(9), 50)));
}
