// TJVMInfo: the agent's one registry of what it knows of the JVM. Its halves
// live in their own files: classes (class_registry.cpp), names
// (method_names.cpp), threads (thread_registry.cpp), class moves
// (class_moves.cpp) and the call-frame pool (call_frame_pool.cpp).
//
// Locks. The class and method maps are written under g_CSInstances (class
// loads, class moves) and read on other threads (the sampler, the sampling
// report, object dumps), so every access goes through m_ClassLock. The thread
// table is changed with g_SamplingCS held (a thread cannot end while the
// sampler holds its record; the report walks stable lists), and read without
// g_SamplingCS through m_ThreadLock. Both registry locks are leaves: held only
// for a map operation, never while calling out of the registry.
#ifndef QUARNEL_REGISTRY_JVM_INFO_H
#define QUARNEL_REGISTRY_JVM_INFO_H

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "agent/globals.h"
#include "agent/tmutex.h"
#include "jvm/jvmpi.h"
#include "registry/class_info.h"

class TThreadInfo;

class TJVMInfo {
public:
    // The single registry, created on the first call (thread-safe), never destroyed.
    static TJVMInfo* instance();

    // Classes and methods.
    void addClass(const JVMPI_Event* event) REQUIRES(g_CSInstances) EXCLUDES(m_ClassLock);
    std::shared_ptr<TJVMClassInfo> getClass(jobjectID classId) const EXCLUDES(m_ClassLock);
    bool hasMethod(jmethodID method) const EXCLUDES(m_ClassLock);
    bool hasClass(jmethodID method) const EXCLUDES(m_ClassLock);
    std::shared_ptr<TJVMMethodInfo> getMethod(jmethodID method) const EXCLUDES(m_ClassLock);
    size_t classCount() const EXCLUDES(m_ClassLock);
    size_t methodCount() const EXCLUDES(m_ClassLock);

    // "Class.method(signature)", or "???" for an unregistered method.
    std::string getMethodName(jmethodID method) const EXCLUDES(m_ClassLock);

    // The display name into `name`; false (and "???") when the method or its
    // class is not registered.
    bool lookupMethodName(jmethodID method, std::string& name) const EXCLUDES(m_ClassLock);

    // Counters that let callers cache names. Any registration or move bumps
    // the class generation; only a change that can rename an already named
    // method (a move, or a method id taken over by another class) bumps the
    // rename generation.
    uint64_t classGeneration() const { return m_ClassGeneration.load(std::memory_order_acquire); }
    uint64_t renameGeneration() const { return m_RenameGeneration.load(std::memory_order_acquire); }

    // A class object moved: re-key the class and the live objects naming it.
    void moveClass(jobjectID oldId, jobjectID newId) REQUIRES(g_CSInstances) EXCLUDES(m_ClassLock);

    // Threads.
    void addThread(const JVMPI_Event* event) EXCLUDES(g_SamplingCS, m_ThreadLock);
    std::shared_ptr<TThreadInfo> getThread(JNIEnv* env) const EXCLUDES(m_ThreadLock);
    std::vector<JNIEnv*> getThreadEnvs() const EXCLUDES(m_ThreadLock);
    void remThread(const JVMPI_Event* event) EXCLUDES(g_SamplingCS, m_ThreadLock);

    // The call-frame pool for allocation traces.
    JVMPI_CallFrame* getCallFrame() REQUIRES(g_CSInstances);
    void freeCallFrame(JVMPI_CallFrame* frame) REQUIRES(g_CSInstances);

    // The sampling report, into g_OutputString.
    void print() REQUIRES(g_SamplingCS);

    // Test seam: back to the registry of a freshly loaded agent.
    void resetForTests();

    // Live threads by env, and ended threads in order of ending. Changed only
    // with g_SamplingCS held (and m_ThreadLock, for readers without it).
    std::map<JNIEnv*, std::shared_ptr<TThreadInfo>> m_Threads;
    std::vector<std::shared_ptr<TThreadInfo>> m_EndedThreads;

    std::map<jobjectID, std::shared_ptr<TJVMClassInfo>> m_Classes GUARDED_BY(m_ClassLock);
    TMethodMap m_Methods GUARDED_BY(m_ClassLock);
    TMethodClassMap m_MethodClasses GUARDED_BY(m_ClassLock);

    // The call-frame pool; guarded, like the table it serves, by g_CSInstances.
    std::vector<JVMPI_CallFrame> m_Frames GUARDED_BY(g_CSInstances);
    std::deque<int32_t> m_FreeSlots GUARDED_BY(g_CSInstances);
    std::vector<unsigned char> m_SlotFlags GUARDED_BY(g_CSInstances);
    int32_t m_NextSlot GUARDED_BY(g_CSInstances) = 0;

    static std::atomic<TJVMInfo*> m_Instance;

private:
    TJVMInfo() = default;
    ~TJVMInfo() = delete;  // lives until the process ends

    std::shared_ptr<TJVMClassInfo> findClassLocked(jobjectID classId) const REQUIRES(m_ClassLock);

    // Adds 10000 slots, after checking the stored traces, and re-aims them.
    void growCallFramePool() REQUIRES(g_CSInstances);

    // Moves the class record of oldId under newId; false when oldId is no class.
    bool rekeyClass(jobjectID oldId, jobjectID newId) EXCLUDES(m_ClassLock);

    mutable TMutex m_ClassLock;
    mutable TMutex m_ThreadLock;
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
