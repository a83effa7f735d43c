#include "heap/instance_info.h"

#include "agent/tick_count.h"

TInstanceInfo::TInstanceInfo() : m_Trace{nullptr, 0, nullptr}, m_BirthTime(GetTickCount64()) {}

TInstanceInfo::~TInstanceInfo() {
    releaseTrace();
}

void TInstanceInfo::releaseTrace() {
    m_Trace.frames = nullptr;
}
