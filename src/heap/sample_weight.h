// What a sampled allocation stands for. With heap sampling the JVM reports
// an allocation at random points a mean interval of bytes apart (the points
// fall as a Poisson process over the bytes allocated), so an object of s
// bytes is reported with probability 1 - exp(-s / interval); each one
// recorded stands for the inverse of that many objects like it. The records
// carry their sizes, so the weight needs no field of its own. Interval 0
// means every allocation is reported: every weight is 1, the counts exact.
#ifndef QUARNEL_HEAP_SAMPLE_WEIGHT_H
#define QUARNEL_HEAP_SAMPLE_WEIGHT_H

#include <atomic>
#include <cstdint>
#include <string>

// The mean interval in bytes at which allocations are reported; 0 for all
// of them. Set by the host's start-up before the first allocation arrives
// (setHeapSamplingInterval, agent/startup.h).
extern std::atomic<int64_t> g_HeapSamplingInterval;

// The objects one recorded object of this size stands for, at least 1.
double sampledWeight(int64_t size, int64_t interval);
inline double sampleWeight(int64_t size, int64_t interval) {
    return interval <= 0 ? 1.0 : sampledWeight(size, interval);
}

// Estimated objects and bytes: weights summed as doubles, rounded when read;
// with them the records summed and the sums that estimate the estimates'
// sampling variance.
//
// Each object i of size s_i is recorded on its own with probability p_i
// (the Poisson points fall in disjoint stretches of the allocated bytes), so
// the count estimate sum(w_i) over recorded objects, w_i = 1 / p_i, has the
// variance sum over all objects of (1 - p_i) / p_i. Summing instead over the
// recorded ones, each divided by its p_i, gives an unbiased estimate of it:
// sum((1 - p_i) / p_i^2) = sum(w_i (w_i - 1)); for bytes, each term times
// s_i^2. With every allocation recorded every w is 1 and both sums are 0.
class TEstimate {
public:
    void add(int64_t size, double weight) {
        const double bytes = static_cast<double>(size);
        const double spread = weight * (weight - 1);
        m_Count += weight;
        m_Bytes += weight * bytes;
        m_Samples += 1;
        m_CountVariance += spread;
        m_BytesVariance += spread * bytes * bytes;
    }
    void add(const TEstimate& other) {
        m_Count += other.m_Count;
        m_Bytes += other.m_Bytes;
        m_Samples += other.m_Samples;
        m_CountVariance += other.m_CountVariance;
        m_BytesVariance += other.m_BytesVariance;
    }
    int64_t count() const;
    int64_t bytes() const;
    // The records behind the estimate, and the estimated sampling variances
    // of count() and bytes().
    int64_t samples() const { return m_Samples; }
    double countVariance() const { return m_CountVariance; }
    double bytesVariance() const { return m_BytesVariance; }

private:
    double m_Count = 0;
    double m_Bytes = 0;
    int64_t m_Samples = 0;
    double m_CountVariance = 0;
    double m_BytesVariance = 0;
};

// " samples countVariance bytesVariance": the variances to 9 significant
// digits, as printf's %g writes them (all the precision a range drawn from
// them needs).
void appendSamplingError(std::string& text, int64_t samples, double countVariance, double bytesVariance);
inline void appendSamplingError(std::string& text, const TEstimate& estimate) {
    appendSamplingError(text, estimate.samples(), estimate.countVariance(), estimate.bytesVariance());
}

#endif
