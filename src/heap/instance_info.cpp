#include "heap/instance_info.h"

#include "agent/tick_count.h"
#include "registry/jvm_info.h"

TInstanceInfo::TInstanceInfo() : m_Trace{nullptr, 0, nullptr}, m_BirthTime(GetTickCount64()) {}

TInstanceInfo::~TInstanceInfo() {
    releaseTrace();
}

// Records die inside the table with g_CSInstances held, which the analysis
// cannot see through the table's own destructor calls.
void TInstanceInfo::releaseTrace() NO_THREAD_SAFETY_ANALYSIS {
    if (!m_Trace.frames) return;
    TJVMInfo::instance()->freeCallFrame(m_Trace.frames);
    m_Trace.frames = nullptr;
    m_Trace.num_frames = 0;
}
