// TJVMInfo: the agent's one registry of what it knows of the JVM. Its halves
// live in their own files: classes (class_registry.cpp), names
// (method_names.cpp), threads (thread_registry.cpp) and class moves
// (class_moves.cpp).
//
// Locks. The class and method maps are written under g_CSInstances (class
// loads, class moves) and read on other threads (the sampler, the sampling
// report, object dumps), so every access goes through m_ClassLock. The thread
// lists are changed with both g_SamplingCS and m_ThreadLock held (a thread
// cannot end while the sampler holds its record; the report walks stable
// lists), so either lock keeps them still: they are read through m_ThreadLock,
// or, by holders of g_SamplingCS, through liveThreads() and endedThreads().
// Both registry locks are leaves: held only for a map operation, never while
// calling out of the registry.
#ifndef QUARNEL_REGISTRY_JVM_INFO_H
#define QUARNEL_REGISTRY_JVM_INFO_H

#include <absl/container/flat_hash_map.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/handles_and_locks.h"
#include "base/tmutex.h"
#include "jvm/jvmpi.h"
#include "registry/class_info.h"
#include "registry/filter_list.h"

class TThreadInfo;

class TJVMInfo {
public:
    using TThreadMap = std::map<JNIEnv*, std::shared_ptr<TThreadInfo>>;
    using TThreadList = std::vector<std::shared_ptr<TThreadInfo>>;

    // The single registry, created on the first call (thread-safe), never destroyed.
    static TJVMInfo* instance();

    // Classes and methods.
    void addClass(const JVMPI_Event* event) QUARNEL_REQUIRES(g_CSInstances) QUARNEL_EXCLUDES(m_ClassLock);
    std::shared_ptr<TJVMClassInfo> getClass(jobjectID classId) const QUARNEL_EXCLUDES(m_ClassLock);
    bool hasMethod(jmethodID method) const QUARNEL_EXCLUDES(m_ClassLock);
    bool hasClass(jmethodID method) const QUARNEL_EXCLUDES(m_ClassLock);
    std::shared_ptr<TJVMMethodInfo> getMethod(jmethodID method) const QUARNEL_EXCLUDES(m_ClassLock);
    size_t classCount() const QUARNEL_EXCLUDES(m_ClassLock);
    size_t methodCount() const QUARNEL_EXCLUDES(m_ClassLock);

    // "Class.method(signature)", or "???" for an unregistered method.
    std::string getMethodName(jmethodID method) const QUARNEL_EXCLUDES(m_ClassLock);

    // The display name into `name`; false (and "???") when the method or its
    // class is not registered.
    bool lookupMethodName(jmethodID method, std::string& name) const QUARNEL_EXCLUDES(m_ClassLock);

    // Counters that let callers cache names. Any registration or move bumps
    // the class generation; only a change that can rename an already named
    // method (a move, or a method id taken over by another class) bumps the
    // rename generation.
    uint64_t classGeneration() const { return m_ClassGeneration.load(std::memory_order_acquire); }
    uint64_t renameGeneration() const { return m_RenameGeneration.load(std::memory_order_acquire); }

    // A class object moved: re-key the class and the live objects naming it.
    void moveClass(jobjectID oldId, jobjectID newId) QUARNEL_REQUIRES(g_CSInstances)
        QUARNEL_EXCLUDES(m_ClassLock);

    // Threads.
    void addThread(const JVMPI_Event* event) QUARNEL_EXCLUDES(g_SamplingCS, m_ThreadLock);
    std::shared_ptr<TThreadInfo> getThread(JNIEnv* env) const QUARNEL_EXCLUDES(m_ThreadLock);
    std::vector<JNIEnv*> getThreadEnvs() const QUARNEL_EXCLUDES(m_ThreadLock);
    void remThread(const JVMPI_Event* event) QUARNEL_EXCLUDES(g_SamplingCS, m_ThreadLock);

    // Live threads by env, and ended threads in order of ending; unchanged
    // while the caller holds g_SamplingCS.
    const TThreadMap& liveThreads() const QUARNEL_REQUIRES(g_SamplingCS);
    const TThreadList& endedThreads() const QUARNEL_REQUIRES(g_SamplingCS);

    // A fresh profile: every live thread's statistics start over and the
    // ended threads are forgotten.
    void resetThreadStatistics() QUARNEL_EXCLUDES(g_SamplingCS, m_ThreadLock);

    // The sampling report, into g_OutputString.
    void print() QUARNEL_REQUIRES(g_SamplingCS);

    // Test seam: back to the registry of a freshly loaded agent.
    void resetForTests();

    absl::flat_hash_map<jobjectID, std::shared_ptr<TJVMClassInfo>> m_Classes QUARNEL_GUARDED_BY(m_ClassLock);
    TMethodMap m_Methods QUARNEL_GUARDED_BY(m_ClassLock);
    TMethodClassMap m_MethodClasses QUARNEL_GUARDED_BY(m_ClassLock);

    static std::atomic<TJVMInfo*> m_Instance;

private:
    TJVMInfo() = default;
    ~TJVMInfo() = delete;  // lives until the process ends

    std::shared_ptr<TJVMClassInfo> findClassLocked(jobjectID classId) const QUARNEL_REQUIRES(m_ClassLock);

    // Moves the class record of oldId under newId; false when oldId is no class.
    bool rekeyClass(jobjectID oldId, jobjectID newId) QUARNEL_EXCLUDES(m_ClassLock);

    mutable TMutex m_ClassLock;
    mutable TMutex m_ThreadLock;
    TThreadMap m_Threads QUARNEL_GUARDED_BY(m_ThreadLock);
    TThreadList m_EndedThreads QUARNEL_GUARDED_BY(m_ThreadLock);
    void noteRegistrationChange(bool renames);

    std::atomic<uint64_t> m_ClassGeneration{0};
    std::atomic<uint64_t> m_RenameGeneration{0};
};

// The display name through the registry singleton.
std::string getMethodName(jmethodID method);

// The name under which objects of a class and basic-type code are grouped.
std::string getTypeName(std::shared_ptr<TJVMClassInfo> classRecord, jint code);

// True when the method passes every filter of g_Filters.
bool isVisibleMethod(jmethodID method);

// The filter test on a display name, for callers that already have the name.
bool isVisibleName(const std::string& name, const TFilterList::TFilters& filters);

#endif
