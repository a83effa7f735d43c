// Checks the heap histogram and the allocation-site report against the
// invariants of their formats. Used by the chaos test and the fuzzers.
#ifndef QUARNEL_TESTS_HEAP_REPORT_CHECK_H
#define QUARNEL_TESTS_HEAP_REPORT_CHECK_H

#include <string>

namespace sim {

// Lines of "name count bytes": bytes at least 1024, descending, count at
// least 1, no plain "unknown". Empty when it holds, else the first problem.
std::string checkHeapHistogram(const std::string& report);

// One block: a node line "name total totalBytes own ownBytes", "+", the
// callees' blocks, "-"; at every node the totals are the own figures plus
// the callees' totals. Empty when it holds, else the first problem.
std::string checkAllocationSites(const std::string& report);

}  // namespace sim

#endif
