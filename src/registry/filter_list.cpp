// The filter list's appends, each publishing a new copy.
#include "registry/filter_list.h"

// Publishes an empty list at once, because snapshot() dereferences m_Current without a null check.
TFilterList::TFilterList() {
    m_Published.push_back(std::make_unique<const TFilters>());
    m_Current.store(m_Published.back().get(), std::memory_order_release);
}

void TFilterList::append(const TFilters& filters) {
    if (filters.empty()) return;
    CLocker<TMutex> guard(m_WriteLock);
    // A relaxed load is enough: writers change m_Current only under m_WriteLock, held here.
    auto next = std::make_unique<TFilters>(*m_Current.load(std::memory_order_relaxed));
    next->insert(next->end(), filters.begin(), filters.end());
    m_Published.push_back(std::move(next));
    m_Current.store(m_Published.back().get(), std::memory_order_release);
    // Moves only after the new list is stored, so a reader that sees this generation also gets at
    // least that list.
    m_Generation.fetch_add(1, std::memory_order_acq_rel);
}

void TFilterList::resetForTests() {
    CLocker<TMutex> guard(m_WriteLock);
    m_Published.push_back(std::make_unique<const TFilters>());
    m_Current.store(m_Published.back().get(), std::memory_order_release);
    m_Generation.fetch_add(1, std::memory_order_acq_rel);
}
