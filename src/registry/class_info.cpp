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
    for (jint i = 0; i < load.num_methods; ++i) {
        auto method = std::make_shared<TJVMMethodInfo>(&load.methods[i]);
        m_MethodList.push_back(method);
        m_MethodMap[method->m_MethodId] = method;
    }
}

void TJVMClassInfo::addMethods(TMethodMap& methods, TMethodClassMap& owners,
                               const std::shared_ptr<TJVMClassInfo>& self) const {
    for (const auto& method : m_MethodList) {
        methods[method->m_MethodId] = method;
        owners[method->m_MethodId] = self;
    }
}
