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

// The mean interval in bytes at which allocations are reported; 0 for all
// of them. Set by the host's start-up before the first allocation arrives
// (setHeapSamplingInterval, agent/startup.h).
extern std::atomic<int64_t> g_HeapSamplingInterval;

// The objects one recorded object of this size stands for, at least 1.
double sampledWeight(int64_t size, int64_t interval);
inline double sampleWeight(int64_t size, int64_t interval) {
    return interval <= 0 ? 1.0 : sampledWeight(size, interval);
}

// Estimated objects and bytes: weights summed as doubles, rounded when read.
class TEstimate {
public:
    void add(int64_t size, double weight) {
        m_Count += weight;
        m_Bytes += weight * static_cast<double>(size);
    }
    void add(const TEstimate& other) {
        m_Count += other.m_Count;
        m_Bytes += other.m_Bytes;
    }
    int64_t count() const;
    int64_t bytes() const;

private:
    double m_Count = 0;
    double m_Bytes = 0;
};

#endif
