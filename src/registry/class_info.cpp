/*
 * Copies a CLASS_LOAD event into class and method records, then enters the methods into the
 * registry's maps. The strings are copied, so the names do not depend on the event's memory.
 */
#include "registry/class_info.h"

TJVMMethodInfo::TJVMMethodInfo(const JVMPI_Method* method)
    : m_MethodId(method->method_id),
      m_Name(method->method_name ? method->method_name : "???"),
      m_Signature(method->method_signature ? method->method_signature : ""),
      m_StartLine(method->start_lineno),
      m_EndLine(method->end_lineno) {}

TJVMClassInfo::TJVMClassInfo() : m_ClassId(nullptr), m_Name("unknown") {}

TJVMClassInfo::TJVMClassInfo(const JVMPI_Event* event) : m_ClassId(event->u.class_load.class_id) {
    const auto& load = event->u.class_load;
    if (load.source_name) m_SourceName = load.source_name;
    m_Name = load.class_name ? load.class_name : "???";
    // A negative count is taken as 0; cast to size_t it would ask for a huge reservation.
    m_MethodList.reserve(static_cast<size_t>(load.num_methods > 0 ? load.num_methods : 0));
    for (jint i = 0; i < load.num_methods; ++i)
        m_MethodList.push_back(std::make_shared<TJVMMethodInfo>(&load.methods[i]));
}

bool TJVMClassInfo::addMethods(TMethodMap& methods, TMethodClassMap& owners,
                               const std::shared_ptr<TJVMClassInfo>& self) const {
    bool takesOver = false;
    for (const auto& method : m_MethodList) {
        methods.insert_or_assign(method->m_MethodId, method);
        // try_emplace leaves an existing owner in place, so it can be compared with self. If A
        // owned the method and B is now loaded, the owner becomes B and the result is true.
        auto [owner, added] = owners.try_emplace(method->m_MethodId, self);
        if (added || owner->second == self) continue;
        owner->second = self;
        takesOver = true;
    }
    return takesOver;
}
