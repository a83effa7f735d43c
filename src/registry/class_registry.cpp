// The class and method half of the registry.
#include "registry/jvm_info.h"

std::atomic<TJVMInfo*> TJVMInfo::m_Instance{nullptr};

TJVMInfo* TJVMInfo::instance() {
    // A function-local static is built exactly once, even when two threads
    // make the first call at the same moment.
    static TJVMInfo* const created = [] {
        auto* registry = new TJVMInfo();
        // Stored only after construction, with release order: a reader that loads the pointer with
        // acquire and finds it set sees a complete registry.
        m_Instance.store(registry, std::memory_order_release);
        return registry;
    }();
    return created;
}

void TJVMInfo::addClass(const JVMPI_Event* event) {
    jobjectID id = event->u.class_load.class_id;
    {
        CLocker<TMutex> lock(m_ClassLock);
        // A class id already registered keeps its record, and neither generation moves.
        if (m_Classes.count(id)) return;
    }
    // Built outside the leaf lock; writers are serialised by g_CSInstances.
    auto record = std::make_shared<TJVMClassInfo>(event);
    bool takesOverMethods = false;
    {
        CLocker<TMutex> lock(m_ClassLock);
        m_Classes.insert_or_assign(id, record);
        // Done under the same lock as the class insertion, so no reader holding the lock finds the
        // class without its methods.
        takesOverMethods = record->addMethods(m_Methods, m_MethodClasses, record);
    }
    noteRegistrationChange(takesOverMethods);
}

void TJVMInfo::noteRegistrationChange(bool renames) {
    // Raised before the class generation, so a reader that acquires the new class generation also
    // sees the rename. A load that takes over no method raises only the class generation.
    if (renames) m_RenameGeneration.fetch_add(1, std::memory_order_acq_rel);
    m_ClassGeneration.fetch_add(1, std::memory_order_acq_rel);
}

// The caller must hold m_ClassLock. The returned pointer shares ownership, so the record outlives
// the lock and a later removal from the map.
std::shared_ptr<TJVMClassInfo> TJVMInfo::findClassLocked(jobjectID classId) const {
    if (classId) {
        auto found = m_Classes.find(classId);
        if (found != m_Classes.end()) return found->second;
    }
    return nullptr;
}

std::shared_ptr<TJVMClassInfo> TJVMInfo::getClass(jobjectID classId) const {
    {
        CLocker<TMutex> lock(m_ClassLock);
        if (auto record = findClassLocked(classId)) return record;
    }
    // An unknown or null id gets a fresh "unknown" record that is not stored, so the result is
    // never null, unlike that of getMethod.
    return std::make_shared<TJVMClassInfo>();
}

bool TJVMInfo::hasMethod(jmethodID method) const {
    CLocker<TMutex> lock(m_ClassLock);
    return m_Methods.count(method) != 0;
}

bool TJVMInfo::hasClass(jmethodID method) const {
    CLocker<TMutex> lock(m_ClassLock);
    return m_MethodClasses.count(method) != 0;
}

std::shared_ptr<TJVMMethodInfo> TJVMInfo::getMethod(jmethodID method) const {
    CLocker<TMutex> lock(m_ClassLock);
    auto found = m_Methods.find(method);
    return found == m_Methods.end() ? nullptr : found->second;
}

size_t TJVMInfo::classCount() const {
    CLocker<TMutex> lock(m_ClassLock);
    return m_Classes.size();
}

size_t TJVMInfo::methodCount() const {
    CLocker<TMutex> lock(m_ClassLock);
    return m_Methods.size();
}

void TJVMInfo::resetForTests() {
    {
        // The outer lock is taken before the registry's own, here and in the next block; addClass
        // also takes m_ClassLock inside g_CSInstances.
        CLocker<TMutex> sampling(g_SamplingCS);
        CLocker<TMutex> lock(m_ThreadLock);
        m_Threads.clear();
        m_EndedThreads.clear();
    }
    {
        CLocker<TMutex> instances(g_CSInstances);
        CLocker<TMutex> lock(m_ClassLock);
        m_Classes.clear();
        m_Methods.clear();
        m_MethodClasses.clear();
    }
    // The generations go up instead of back to zero, so a value remembered from before the reset
    // no longer matches.
    noteRegistrationChange(true);
}
