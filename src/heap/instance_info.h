// TInstanceInfo: the record of one live object, and the live-object table.
#ifndef QUARNEL_HEAP_INSTANCE_INFO_H
#define QUARNEL_HEAP_INSTANCE_INFO_H

#include <cstdint>
#include <map>

#include "jvm/jvmpi.h"

// A record owns the pool buffer its trace points at and hands it back when it
// dies. It can be neither copied nor moved, so no second owner of a buffer can
// ever exist: records are built in place inside the table.
//
// Records are made, refreshed and destroyed only inside g_Instances, with
// g_CSInstances held (the pool the buffer returns to is guarded by it too).
class TInstanceInfo {
public:
    TInstanceInfo();
    ~TInstanceInfo();
    TInstanceInfo(const TInstanceInfo&) = delete;
    TInstanceInfo& operator=(const TInstanceInfo&) = delete;
    TInstanceInfo(TInstanceInfo&&) = delete;
    TInstanceInfo& operator=(TInstanceInfo&&) = delete;

    JVMPI_CallTrace* getTrace() { return &m_Trace; }

    // Hands the trace buffer back to the pool, if the record holds one.
    void releaseTrace();

    JVMPI_CallTrace m_Trace;  // frames null when no trace was taken
    jint m_BasicType = 0;
    jobjectID m_ClassId = nullptr;
    int64_t m_Size = 0;
    int64_t m_BirthTime;  // milliseconds since 1970, 64-bit: never wraps
};

using TInstanceTable = std::map<jobjectID, TInstanceInfo>;

#endif
