// The method filters sent by the front end: a list that only grows, read on
// every frame of every sample. Readers take no lock: each append publishes a
// new immutable copy of the list through one atomic pointer, and published
// copies stay alive for the life of the list, so a reader's copy never dies
// under it.
#ifndef QUARNEL_REGISTRY_FILTER_LIST_H
#define QUARNEL_REGISTRY_FILTER_LIST_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/tmutex.h"

class TFilterList {
public:
    using TFilters = std::vector<std::string>;

    TFilterList();
    TFilterList(const TFilterList&) = delete;
    TFilterList& operator=(const TFilterList&) = delete;

    // Appends the filters in order; safe on any thread.
    void append(const TFilters& filters) QUARNEL_EXCLUDES(m_WriteLock);

    // The list as last published; stays valid and unchanged for ever.
    const TFilters& snapshot() const { return *m_Current.load(std::memory_order_acquire); }

    // Grows by one with every append that added a filter.
    uint64_t generation() const { return m_Generation.load(std::memory_order_acquire); }

    // Test seam: back to the empty list. Only while no other thread reads.
    void resetForTests() QUARNEL_EXCLUDES(m_WriteLock);

private:
    TMutex m_WriteLock;  // leaf: serialises appends only
    std::vector<std::unique_ptr<const TFilters>> m_Published QUARNEL_GUARDED_BY(m_WriteLock);
    std::atomic<const TFilters*> m_Current;
    std::atomic<uint64_t> m_Generation{0};
};

// Method filters of the front end; readers take no lock.
extern TFilterList& g_Filters;

#endif
