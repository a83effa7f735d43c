// TInstanceInfo: the record of one live object of the live-object table.
#ifndef QUARNEL_HEAP_INSTANCE_INFO_H
#define QUARNEL_HEAP_INSTANCE_INFO_H

#include <cstdint>

#include "jvm/jvmpi.h"

// 24 bytes, 32 with its key in the table: millions of records make most of
// the agent's memory, and every allocation writes one under the table's
// lock. The trace is the number of a call-frame pool slot, which holds the
// frames and their count; the size is the event's own 32-bit one; the
// basic-type code shares a word with the birth time, whose 56 signed bits
// of milliseconds since 1970 do not wrap for a million years.
//
// A record holds one share of the pool slot its trace is in (records of the
// same trace share one) and hands it back when it dies. It cannot be copied,
// so no share is ever counted twice; a move hands the share over and leaves
// the source without one (the table's B-tree moves records between its nodes
// as it splits and merges them).
//
// Records are made, refreshed, moved and destroyed only inside g_Instances,
// with g_CSInstances held (the pool the slot returns to is guarded by it
// too).
class TInstanceInfo {
public:
    static constexpr int32_t kNoTrace = -1;

    TInstanceInfo();  // born now
    explicit TInstanceInfo(int64_t birthTime);
    ~TInstanceInfo();
    TInstanceInfo(const TInstanceInfo&) = delete;
    TInstanceInfo& operator=(const TInstanceInfo&) = delete;
    TInstanceInfo(TInstanceInfo&& other) noexcept;
    TInstanceInfo& operator=(TInstanceInfo&& other) noexcept;

    // The allocation trace, read from the pool (g_CSInstances held): the
    // slot's frames and frame count, no env id; null frames and a count of
    // 0 when no trace was taken.
    JVMPI_CallTrace trace() const;
    int32_t traceSlot() const { return m_TraceSlot; }
    // Takes over one share of the pool slot, after handing back the one held.
    void holdTrace(int32_t slot);
    // Hands the share of the pool slot back, if the record holds one.
    void releaseTrace();

    jobjectID m_ClassId = nullptr;
    int64_t m_BirthTime : 56;  // milliseconds since 1970
    jint m_BasicType : 8;      // 0 to 11
    jint m_Size = 0;           // bytes

private:
    int32_t m_TraceSlot = kNoTrace;
};

#endif
