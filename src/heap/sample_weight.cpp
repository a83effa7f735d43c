#include "heap/sample_weight.h"

#include <algorithm>
#include <cmath>

double sampledWeight(int64_t size, int64_t interval) {
    // An object has a size; one reported as 0 is taken as 1 byte, not as
    // one that stands for infinitely many. expm1 keeps small ratios exact.
    double ratio = static_cast<double>(std::max<int64_t>(size, 1)) / static_cast<double>(interval);
    return 1.0 / -std::expm1(-ratio);
}

int64_t TEstimate::count() const {
    return std::llround(m_Count);
}

int64_t TEstimate::bytes() const {
    return std::llround(m_Bytes);
}
