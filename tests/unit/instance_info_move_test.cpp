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
int32_t shareOf(jint line) QUARNEL_REQUIRES(g_CSInstances) {
    JVMPI_CallFrame frame{line, reinterpret_cast<jmethodID>(static_cast<uintptr_t>(line) + 1)};
    return pool().shareTrace(&frame, 1);
}
}  // namespace

class InstanceInfoMoveTest : public AgentTest {};

TEST_F(InstanceInfoMoveTest, AMoveHandsTheBufferOver) {
    ASSERT_EQ(load("2,10,0"), JNI_OK);
    CLocker<TMutex> lock(g_CSInstances);
    TInstanceInfo source;
    source.holdTrace(shareOf(1));
    source.m_Size = 24;
    JVMPI_CallFrame* buffer = source.trace().frames;
    {
        TInstanceInfo moved(std::move(source));
        EXPECT_EQ(moved.trace().frames, buffer);
        EXPECT_EQ(moved.trace().num_frames, 1);
        EXPECT_EQ(moved.m_Size, 24);
        EXPECT_EQ(source.trace().frames, nullptr);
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
    target.holdTrace(shareOf(1));
    JVMPI_CallFrame* own = target.trace().frames;
    TInstanceInfo source;
    source.holdTrace(shareOf(2));
    JVMPI_CallFrame* moving = source.trace().frames;
    target = std::move(source);
    EXPECT_EQ(target.trace().frames, moving);
    EXPECT_EQ(source.trace().frames, nullptr);
    EXPECT_EQ(pool().slotsInUse(), 1u);
    EXPECT_EQ(pool().getCallFrame(), own);
}

TEST_F(InstanceInfoMoveTest, RecordsKeepTheirTracesAsTheTableReshapes) {
    ASSERT_EQ(load("2,2,0"), JNI_OK);
    CLocker<TMutex> lock(g_CSInstances);
    constexpr uintptr_t kRecords = 30000;  // enough to split and merge many nodes, and grow the pool
    for (uintptr_t n = 1; n <= kRecords; ++n) {
        TInstanceInfo& record = g_Instances.try_emplace(reinterpret_cast<jobjectID>(n * 8)).first->second;
        record.holdTrace(shareOf(static_cast<jint>(n)));
    }
    for (uintptr_t n = 1; n <= kRecords; n += 2) g_Instances.erase(reinterpret_cast<jobjectID>(n * 8));
    EXPECT_EQ(pool().slotsInUse(), kRecords / 2);
    uintptr_t previous = 0;
    for (const auto& entry : g_Instances) {
        auto n = reinterpret_cast<uintptr_t>(entry.first) / 8;
        EXPECT_GT(n, previous);  // ascending ids
        previous = n;
        JVMPI_CallTrace trace = entry.second.trace();
        ASSERT_NE(trace.frames, nullptr);
        EXPECT_EQ(trace.frames[0].lineno, static_cast<jint>(n));
    }
    g_Instances.clear();
    EXPECT_EQ(pool().slotsInUse(), 0u);
}
