// TMethodBillInfo: sampling totals of one method, or of one call-tree node.
#ifndef QUARNEL_SAMPLING_METHOD_BILL_H
#define QUARNEL_SAMPLING_METHOD_BILL_H

#include <cstdint>
#include <map>
#include <string>

class TMethodBillInfo {
public:
    TMethodBillInfo() { clear(); }

    void clear();

    // Adds every counter and line count of `other` into this bill.
    void update(const TMethodBillInfo& other);

    // "line:count" pairs in ascending line order, joined by ",".
    std::string lineStat() const;

    int64_t m_Count;
    int64_t m_DirectCount;
    int64_t m_Time;
    int64_t m_RealTime;  // call-tree nodes: cached own time, negative = not computed
    std::map<int32_t, int32_t> m_Lines;
};

#endif
