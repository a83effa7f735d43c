#include "heap/sample_weight.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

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

void appendSamplingError(std::string& text, int64_t samples, double countVariance, double bytesVariance) {
    // As doubles: a variance of bytes can pass what 64 bits hold, and one of
    // a count below 1 (a large object's) still matters.
    char figures[96];
    int length = std::snprintf(figures, sizeof figures, " %" PRId64 " %.9g %.9g", samples, countVariance, bytesVariance);
    if (length > 0) text.append(figures, std::min<size_t>(static_cast<size_t>(length), sizeof figures - 1));
}
