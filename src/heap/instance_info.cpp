// The live-object record's moves, and its trace buffer going back to the pool.
#include "heap/instance_info.h"

#include "base/tick_count.h"
#include "heap/call_frame_pool.h"

TInstanceInfo::TInstanceInfo() : m_Trace{nullptr, 0, nullptr}, m_BirthTime(GetTickCount64()) {}

TInstanceInfo::TInstanceInfo(TInstanceInfo&& other) noexcept
    : m_Trace(other.m_Trace),
      m_BasicType(other.m_BasicType),
      m_ClassId(other.m_ClassId),
      m_Size(other.m_Size),
      m_BirthTime(other.m_BirthTime) {
    other.m_Trace = JVMPI_CallTrace{nullptr, 0, nullptr};
}

TInstanceInfo& TInstanceInfo::operator=(TInstanceInfo&& other) noexcept {
    if (this == &other) return *this;
    releaseTrace();
    m_Trace = other.m_Trace;
    m_BasicType = other.m_BasicType;
    m_ClassId = other.m_ClassId;
    m_Size = other.m_Size;
    m_BirthTime = other.m_BirthTime;
    other.m_Trace = JVMPI_CallTrace{nullptr, 0, nullptr};
    return *this;
}

TInstanceInfo::~TInstanceInfo() {
    releaseTrace();
}

// Records die inside the table with g_CSInstances held, which the analysis
// cannot see through the table's own destructor calls.
void TInstanceInfo::releaseTrace() QUARNEL_NO_THREAD_SAFETY_ANALYSIS {
    if (!m_Trace.frames) return;
    g_CallFramePool.releaseTrace(m_Trace.frames);
    m_Trace.frames = nullptr;
    m_Trace.num_frames = 0;
}
