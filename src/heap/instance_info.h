// TInstanceInfo: the record of one live object of the live-object table.
#ifndef QUARNEL_HEAP_INSTANCE_INFO_H
#define QUARNEL_HEAP_INSTANCE_INFO_H

#include <cstdint>

#include "jvm/jvmpi.h"

// A record holds one share of the pool buffer its trace points at (records
// of the same trace share one) and hands it back when it dies. It cannot be
// copied, so no share is ever counted twice; a move hands the share over and
// leaves the source without one (the table's B-tree moves records between
// its nodes as it splits and merges them). Buffers never move, so a frame
// pointer stays valid wherever the record is moved to.
//
// Records are made, refreshed, moved and destroyed only inside g_Instances,
// with g_CSInstances held (the pool the buffer returns to is guarded by it
// too).
class TInstanceInfo {
public:
    TInstanceInfo();
    ~TInstanceInfo();
    TInstanceInfo(const TInstanceInfo&) = delete;
    TInstanceInfo& operator=(const TInstanceInfo&) = delete;
    TInstanceInfo(TInstanceInfo&& other) noexcept;
    TInstanceInfo& operator=(TInstanceInfo&& other) noexcept;

    JVMPI_CallTrace* getTrace() { return &m_Trace; }

    // Hands the trace buffer back to the pool, if the record holds one.
    void releaseTrace();

    JVMPI_CallTrace m_Trace;  // frames null when no trace was taken
    jint m_BasicType = 0;
    jobjectID m_ClassId = nullptr;
    int64_t m_Size = 0;
    int64_t m_BirthTime;  // milliseconds since 1970, 64-bit: never wraps
};

#endif
