// Checks a sampling report against the invariants its format promises:
// known line kinds, consecutive method indices, balanced and correctly
// levelled call trees, node counts and times at least those of their
// children with own time their difference, and the all-methods block equal
// to the per-thread totals. Used by stress and chaos tests.
#ifndef QUARNEL_TESTS_SAMPLING_REPORT_CHECK_H
#define QUARNEL_TESTS_SAMPLING_REPORT_CHECK_H

#include <string>

namespace sim {

// Empty when the report holds; otherwise the first problem found.
std::string checkSamplingReport(const std::string& report);

// The same for the earlier trees (getEarlierTrees): thread lines and call
// trees only, each thread with at least one tree and no two of its trees
// under one outermost method.
std::string checkEarlierTrees(const std::string& text);

}  // namespace sim

#endif
