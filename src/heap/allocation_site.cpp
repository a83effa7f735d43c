#include "heap/allocation_site.h"

#include "registry/jvm_info.h"

TAllocationSite::TAllocationSite() : m_MethodId(nullptr) {}

TAllocationSite::TAllocationSite(const JVMPI_CallFrame& frame) : m_MethodId(frame.method_id) {}

void TAllocationSite::add(const JVMPI_CallFrame* frames, int32_t remaining, int64_t size) {
    // One level per frame, at most g_SitesLevel deep: a loop, not recursion.
    TAllocationSite* node = this;
    for (;;) {
        ++node->m_TotalCount;
        node->m_TotalSize += size;
        if (remaining == 0) break;
        const JVMPI_CallFrame& frame = frames[--remaining];
        TAllocationSite* next = nullptr;
        for (TAllocationSite& callee : node->m_Callees) {
            if (callee == frame) {
                next = &callee;
                break;
            }
        }
        if (!next) next = &node->m_Callees.emplace_back(frame);
        node = next;
    }
    ++node->m_OwnCount;
    node->m_OwnSize += size;
}

void TAllocationSite::print(std::string& text) const {
    text.append(TJVMInfo::instance()->getMethodName(m_MethodId));
    text.append(" ").append(std::to_string(m_TotalCount));
    text.append(" ").append(std::to_string(m_TotalSize));
    text.append(" ").append(std::to_string(m_OwnCount));
    text.append(" ").append(std::to_string(m_OwnSize)).append("\n+\n");
    for (const TAllocationSite& callee : m_Callees) callee.print(text);
    text.append("-\n");
}
