#include "heap/allocation_site.h"

#include "base/line_names.h"
#include "registry/jvm_info.h"

TAllocationSite::TAllocationSite() : m_MethodId(nullptr) {}

TAllocationSite::TAllocationSite(const JVMPI_CallFrame& frame) : m_MethodId(frame.method_id) {}

TAllocationSite& TAllocationSite::add(const JVMPI_CallFrame* frames, int32_t remaining, int64_t size, double weight) {
    // One level per frame, at most g_SitesLevel deep: a loop, not recursion.
    TAllocationSite* node = this;
    while (remaining > 0) {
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
    return *node;
}

void TAllocationSite::addAged(int64_t size, double weight, int64_t age, const std::vector<int64_t>& minAges) {
    m_OwnAged.resize(minAges.size());
    for (size_t i = 0; i < minAges.size(); ++i) {
        if (age >= minAges[i]) m_OwnAged[i].add(size, weight);
    }
}

TAllocationSite::TPrinted TAllocationSite::printedTotal(size_t age) const {
    TPrinted total;
    if (age == kAllAges) {
        total = {m_Own.count(), m_Own.bytes()};
    } else if (age < m_OwnAged.size()) {
        total = {m_OwnAged[age].count(), m_OwnAged[age].bytes()};
    }
    for (const TAllocationSite& callee : m_Callees) {
        TPrinted printed = callee.printedTotal(age);
        total.count += printed.count;
        total.bytes += printed.bytes;
    }
    return total;
}

// Each node's total is summed again for every node above it: at most
// g_SitesLevel additions per node, where building each block apart and
// copying it into its parent's would copy the text once per level.
void TAllocationSite::print(std::string& text) const {
    TPrinted total = printedTotal();
    appendLineName(text, TJVMInfo::instance()->getMethodName(m_MethodId));
    text.append(" ").append(std::to_string(total.count));
    text.append(" ").append(std::to_string(total.bytes));
    text.append(" ").append(std::to_string(m_Own.count()));
    text.append(" ").append(std::to_string(m_Own.bytes())).append("\n+\n");
    for (const TAllocationSite& callee : m_Callees) callee.print(text);
    text.append("-\n");
}
