// The live-object record's moves, and its trace's slot going back to the pool.
#include "heap/instance_info.h"

#include "base/tick_count.h"
#include "heap/call_frame_pool.h"

// Eight bytes of class id, eight shared by the two bit-fields, four of size and four of slot
// number.
static_assert(sizeof(TInstanceInfo) == 24, "the birth time and the basic-type code no longer share a word");

TInstanceInfo::TInstanceInfo() : TInstanceInfo(GetTickCount64()) {}

TInstanceInfo::TInstanceInfo(int64_t birthTime) : m_BirthTime(birthTime), m_BasicType(0) {}

TInstanceInfo::TInstanceInfo(TInstanceInfo&& other) noexcept
    : m_ClassId(other.m_ClassId),
      m_BirthTime(other.m_BirthTime),
      m_BasicType(other.m_BasicType),
      m_Size(other.m_Size),
      m_TraceSlot(other.m_TraceSlot) {
    // Otherwise both destructors would hand back the one share.
    other.m_TraceSlot = kNoTrace;
}

TInstanceInfo& TInstanceInfo::operator=(TInstanceInfo&& other) noexcept {
    // A self-move would release the share and then copy the cleared slot number.
    if (this == &other) return *this;
    releaseTrace();
    m_ClassId = other.m_ClassId;
    m_BirthTime = other.m_BirthTime;
    m_BasicType = other.m_BasicType;
    m_Size = other.m_Size;
    m_TraceSlot = other.m_TraceSlot;
    other.m_TraceSlot = kNoTrace;
    return *this;
}

TInstanceInfo::~TInstanceInfo() {
    releaseTrace();
}

// Records live inside the table with g_CSInstances held, which the analysis
// cannot see through the table's own calls.
JVMPI_CallTrace TInstanceInfo::trace() const QUARNEL_NO_THREAD_SAFETY_ANALYSIS {
    if (m_TraceSlot == kNoTrace) return JVMPI_CallTrace{nullptr, 0, nullptr};
    TTraceKey stored = g_CallFramePool.slotTrace(m_TraceSlot);
    // The frames are shared and hashed in the pool's set, so callers must not write through this
    // pointer.
    return JVMPI_CallTrace{nullptr, stored.numFrames, const_cast<JVMPI_CallFrame*>(stored.frames)};
}

// The new share is already counted by shareTrace, so refreshing a record with the same trace takes
// its slot from 2 users to 1 and does not free it.
void TInstanceInfo::holdTrace(int32_t slot) {
    releaseTrace();
    m_TraceSlot = slot;
}

void TInstanceInfo::releaseTrace() QUARNEL_NO_THREAD_SAFETY_ANALYSIS {
    if (m_TraceSlot == kNoTrace) return;
    g_CallFramePool.releaseSlot(m_TraceSlot);
    // Makes a second call, such as the destructor's, do nothing.
    m_TraceSlot = kNoTrace;
}
