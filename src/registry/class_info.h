// The class and method records of the registry, built from CLASS_LOAD events.
#ifndef QUARNEL_REGISTRY_CLASS_INFO_H
#define QUARNEL_REGISTRY_CLASS_INFO_H

#include <absl/container/flat_hash_map.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "jvm/jvmpi.h"

class TJVMClassInfo;

// One method; never changes after construction.
class TJVMMethodInfo {
public:
    explicit TJVMMethodInfo(const JVMPI_Method* method);

    jmethodID m_MethodId;
    std::string m_Name;       // "???" when the event gave none
    std::string m_Signature;  // "" when the event gave none
    jint m_StartLine;
    jint m_EndLine;
};

// Hash maps: a class load inserts every method twice, and a map of nodes made
// two allocations of each (the registry holds hundreds of thousands of
// methods in a program that spins lambdas or scripts).
using TMethodMap = absl::flat_hash_map<jmethodID, std::shared_ptr<TJVMMethodInfo>>;
using TMethodClassMap = absl::flat_hash_map<jmethodID, std::shared_ptr<TJVMClassInfo>>;

// One class. Only m_ClassId ever changes (when the class object moves); it is
// atomic because readers of names do not hold the lock of the mover.
class TJVMClassInfo {
public:
    TJVMClassInfo();  // the "unknown" placeholder
    explicit TJVMClassInfo(const JVMPI_Event* event);

    // Enters the methods into the registry's maps, owned by `self`; true when
    // one of them was already registered (to another class, which it leaves).
    bool addMethods(TMethodMap& methods, TMethodClassMap& owners,
                    const std::shared_ptr<TJVMClassInfo>& self) const;

    std::atomic<jobjectID> m_ClassId;
    std::string m_SourceName;
    std::string m_Name;
    std::vector<std::shared_ptr<TJVMMethodInfo>> m_MethodList;
};

#endif
