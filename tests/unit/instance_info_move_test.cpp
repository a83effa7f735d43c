// A live-object record moved (as the table's B-tree moves them) hands its
// pool buffer over: the slot is released once, by its last owner, and a
// table of many records, grown and thinned, keeps each record's own trace.
#include <gtest/gtest.h>

#include <utility>

#include "agent_fixture.h"
#include "heap/call_frame_pool.h"
#include "heap/instance_table.h"

namespace {
TCallFramePool& pool() QUARNEL_REQUIRES(g_CSInstances) {
    return g_CallFramePool;
}

// A share of the slot of a one-frame trace told apart by its line.
JVMPI_CallFrame* shareOf(jint line) QUARNEL_REQUIRES(g_CSInstances) {
    JVMPI_CallFrame frame{line, reinterpret_cast<jmethodID>(static_cast<uintptr_t>(line) + 1)};
    return pool().shareTrace(&frame, 1);
}
}  // namespace

class InstanceInfoMoveTest : public AgentTest {};

TEST_F(InstanceInfoMoveTest, AMoveHandsTheBufferOver) {
    ASSERT_EQ(load("2,10,0"), JNI_OK);
    CLocker<TMutex> lock(g_CSInstances);
    TInstanceInfo source;
    source.getTrace()->frames = shareOf(1);
    source.getTrace()->num_frames = 1;
    source.m_Size = 24;
    JVMPI_CallFrame* buffer = source.m_Trace.frames;
    {
        TInstanceInfo moved(std::move(source));
        EXPECT_EQ(moved.m_Trace.frames, buffer);
        EXPECT_EQ(moved.m_Trace.num_frames, 1);
        EXPECT_EQ(moved.m_Size, 24);
        EXPECT_EQ(source.m_Trace.frames, nullptr);
        EXPECT_EQ(pool().slotsInUse(), 1u);
    }
    // Released once, and it is the buffer that comes back.
    EXPECT_EQ(pool().slotsInUse(), 0u);
    EXPECT_EQ(pool().getCallFrame(), buffer);
}

TEST_F(InstanceInfoMoveTest, AMoveOntoARecordReleasesItsOwnBufferFirst) {
    ASSERT_EQ(load("2,10,0"), JNI_OK);
    CLocker<TMutex> lock(g_CSInstances);
    TInstanceInfo target;
    JVMPI_CallFrame* own = target.getTrace()->frames = shareOf(1);
    TInstanceInfo source;
    JVMPI_CallFrame* moving = source.getTrace()->frames = shareOf(2);
    target = std::move(source);
    EXPECT_EQ(target.m_Trace.frames, moving);
    EXPECT_EQ(source.m_Trace.frames, nullptr);
    EXPECT_EQ(pool().slotsInUse(), 1u);
    EXPECT_EQ(pool().getCallFrame(), own);
}

TEST_F(InstanceInfoMoveTest, RecordsKeepTheirTracesAsTheTableReshapes) {
    ASSERT_EQ(load("2,2,0"), JNI_OK);
    CLocker<TMutex> lock(g_CSInstances);
    constexpr uintptr_t kRecords = 30000;  // enough to split and merge many nodes, and grow the pool
    for (uintptr_t n = 1; n <= kRecords; ++n) {
        TInstanceInfo& record = g_Instances.try_emplace(reinterpret_cast<jobjectID>(n * 8)).first->second;
        record.getTrace()->frames = shareOf(static_cast<jint>(n));
        record.getTrace()->num_frames = 1;
    }
    for (uintptr_t n = 1; n <= kRecords; n += 2) g_Instances.erase(reinterpret_cast<jobjectID>(n * 8));
    EXPECT_EQ(pool().slotsInUse(), kRecords / 2);
    uintptr_t previous = 0;
    for (const auto& entry : g_Instances) {
        auto n = reinterpret_cast<uintptr_t>(entry.first) / 8;
        EXPECT_GT(n, previous);  // ascending ids
        previous = n;
        ASSERT_NE(entry.second.m_Trace.frames, nullptr);
        EXPECT_EQ(entry.second.m_Trace.frames[0].lineno, static_cast<jint>(n));
    }
    g_Instances.clear();
    EXPECT_EQ(pool().slotsInUse(), 0u);
}
