// Class moves: a class is known by the id of its class object, and the
// collector may move that object. The class record and the live objects that
// name the class follow it; the class's methods follow by themselves, since
// they hold the record, not the id.
#include "heap/instance_table.h"
#include "registry/jvm_info.h"

bool TJVMInfo::rekeyClass(jobjectID oldId, jobjectID newId) {
    CLocker<TMutex> lock(m_ClassLock);
    auto found = m_Classes.find(oldId);
    if (found == m_Classes.end()) return false;
    std::shared_ptr<TJVMClassInfo> record = std::move(found->second);
    m_Classes.erase(found);
    record->m_ClassId.store(newId, std::memory_order_relaxed);
    std::shared_ptr<TJVMClassInfo>& stored = m_Classes[newId];
    // A record still stored under the new id belongs to a class object that
    // is gone (its id was free to reuse). Its methods would otherwise be named
    // after the class that moved in; unregistered, they are named "unknown".
    if (stored) stored->m_ClassId.store(nullptr, std::memory_order_relaxed);
    stored = std::move(record);
    return true;
}

void TJVMInfo::moveClass(jobjectID oldId, jobjectID newId) {
    // Most moved objects are not classes: one lookup, and nothing changes.
    if (!oldId || oldId == newId || !rekeyClass(oldId, newId)) return;
    noteRegistrationChange(true);  // cached names of the class's methods may change
    // The table is guarded by g_CSInstances, which the caller holds; the
    // registry's leaf lock is not held across this walk.
    for (auto& entry : g_Instances) {
        if (entry.second.m_ClassId == oldId) entry.second.m_ClassId = newId;
    }
}
