/*
 * Clears and merges sampling counters, and renders the per-line counts as text.
 */
#include "sampling/method_bill.h"

#include <cstdio>

namespace {
// Two's-complement addition without overflow check, as the counters require.
int64_t wrappingAdd(int64_t a, int64_t b) {
    // Signed overflow is undefined in C++, so the sum is taken in unsigned arithmetic.
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
}  // namespace

void TMethodBillInfo::clear() {
    m_Count = 0;
    m_DirectCount = 0;
    m_Time = 0;
    // Zero counts as an already computed own time; a tree node needs clearRealTime before
    // getRealTime will compute it.
    m_RealTime = 0;
    m_Lines.clear();
}

void TMethodBillInfo::update(const TMethodBillInfo& other) {
    m_Count = wrappingAdd(m_Count, other.m_Count);
    m_DirectCount = wrappingAdd(m_DirectCount, other.m_DirectCount);
    m_Time = wrappingAdd(m_Time, other.m_Time);
    m_RealTime = wrappingAdd(m_RealTime, other.m_RealTime);
    for (const auto& line : other.m_Lines) {
        // A line new to this bill starts at zero here.
        int32_t& count = m_Lines[line.first];
        count = static_cast<int32_t>(static_cast<uint32_t>(count) + static_cast<uint32_t>(line.second));
    }
}

std::string TMethodBillInfo::lineStat() const {
    std::string text;
    // Two 32-bit numbers of up to 11 characters, a colon and the terminator need 24 bytes.
    char entry[32];
    for (const auto& line : m_Lines) {
        if (!text.empty()) text += ',';
        std::snprintf(entry, sizeof entry, "%d:%d", line.first, line.second);
        text += entry;
    }
    return text;
}
