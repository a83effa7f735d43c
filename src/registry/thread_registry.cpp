// The thread half of the registry. Changes are made with g_SamplingCS held,
// so a thread cannot end while the sampler holds its record, and the report
// walks lists that do not change; m_ThreadLock covers the readers that do
// not hold g_SamplingCS.
#include "registry/jvm_info.h"
#include "sampling/thread_info.h"

void TJVMInfo::addThread(const JVMPI_Event* event) {
    JNIEnv* env = event->u.thread_start.thread_env_id;
    // Built before any lock: the record is not visible to anyone yet.
    auto record = std::make_shared<TThreadInfo>(event);
    CLocker<TMutex> sampling(g_SamplingCS);
    CLocker<TMutex> lock(m_ThreadLock);
    m_Threads.emplace(env, std::move(record));
}

std::shared_ptr<TThreadInfo> TJVMInfo::getThread(JNIEnv* env) const {
    CLocker<TMutex> lock(m_ThreadLock);
    auto found = m_Threads.find(env);
    return found == m_Threads.end() ? nullptr : found->second;
}

std::vector<JNIEnv*> TJVMInfo::getThreadEnvs() const {
    std::vector<JNIEnv*> envs;
    CLocker<TMutex> lock(m_ThreadLock);
    envs.reserve(m_Threads.size());
    for (const auto& entry : m_Threads) envs.push_back(entry.first);
    return envs;
}

void TJVMInfo::remThread(const JVMPI_Event* event) {
    CLocker<TMutex> sampling(g_SamplingCS);
    CLocker<TMutex> lock(m_ThreadLock);
    auto found = m_Threads.find(event->env_id);
    if (found == m_Threads.end()) return;
    m_EndedThreads.push_back(found->second);
    m_Threads.erase(found);
}

void TJVMInfo::resetThreadStatistics() {
    CLocker<TMutex> sampling(g_SamplingCS);
    CLocker<TMutex> lock(m_ThreadLock);
    m_EndedThreads.clear();
    for (auto& entry : m_Threads) entry.second->resetStatistics();
}

// Writers hold g_SamplingCS as well as m_ThreadLock, so a holder of
// g_SamplingCS reads lists that stand still; the analysis lets a member name
// only one guard.
const TJVMInfo::TThreadMap& TJVMInfo::liveThreads() const QUARNEL_NO_THREAD_SAFETY_ANALYSIS {
    return m_Threads;
}

const TJVMInfo::TThreadList& TJVMInfo::endedThreads() const QUARNEL_NO_THREAD_SAFETY_ANALYSIS {
    return m_EndedThreads;
}
