#include "heap/allocation_site.h"

#include "registry/jvm_info.h"

TAllocationSite::TAllocationSite() : m_MethodId(nullptr) {}

TAllocationSite::TAllocationSite(const JVMPI_CallFrame& frame) : m_MethodId(frame.method_id) {}

void TAllocationSite::add(const JVMPI_CallFrame* frames, int32_t remaining, int64_t size, double weight) {
    // One level per frame, at most g_SitesLevel deep: a loop, not recursion.
    TAllocationSite* node = this;
    for (;;) {
        node->m_Total.add(size, weight);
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
    node->m_Own.add(size, weight);
}

void TAllocationSite::print(std::string& text) const {
    printBlock(text);
}

TAllocationSite::TPrinted TAllocationSite::printBlock(std::string& text) const {
    TPrinted own{m_Own.count(), m_Own.bytes()};
    TPrinted total = own;
    std::string callees;
    for (const TAllocationSite& callee : m_Callees) {
        TPrinted printed = callee.printBlock(callees);
        total.count += printed.count;
        total.bytes += printed.bytes;
    }
    text.append(TJVMInfo::instance()->getMethodName(m_MethodId));
    text.append(" ").append(std::to_string(total.count));
    text.append(" ").append(std::to_string(total.bytes));
    text.append(" ").append(std::to_string(own.count));
    text.append(" ").append(std::to_string(own.bytes)).append("\n+\n");
    text.append(callees).append("-\n");
    return total;
}
