// TAllocationSite: one node of the allocation-site tree, which merges the
// allocation traces of a type's live objects from the outermost captured
// caller inward. A plain value: copying a node copies its subtree. Each
// object counts with its weight (sample_weight.h): 1 when every allocation
// is recorded, the objects it stands for when allocations are sampled.
#ifndef QUARNEL_HEAP_ALLOCATION_SITE_H
#define QUARNEL_HEAP_ALLOCATION_SITE_H

#include <cstdint>
#include <string>
#include <vector>

#include "heap/sample_weight.h"
#include "jvm/jvmpi.h"

class TAllocationSite {
public:
    TAllocationSite();  // the root: no method
    explicit TAllocationSite(const JVMPI_CallFrame& frame);

    // Nodes are told apart by method alone; lines play no part.
    bool operator==(const JVMPI_CallFrame& frame) const { return m_MethodId == frame.method_id; }

    // Merges one trace (innermost frame at index 0) whose first `remaining`
    // frames are still to be placed below this node; returns the node where
    // the trace ends, which now owns the object.
    TAllocationSite& add(const JVMPI_CallFrame* frames, int32_t remaining, int64_t size, double weight = 1.0);

    // Counts an object this node owns, of the given age in milliseconds,
    // towards each of minAges it has reached (site_ages.h).
    void addAged(int64_t size, double weight, int64_t age, const std::vector<int64_t>& minAges);

    // Appends this node's block: "name total bytes own ownBytes\n", "+\n",
    // the callees' blocks, "-\n". Names come from the registry. The own
    // figures are rounded, and each total is the node's own plus its
    // callees' totals as printed, so the printed tree adds up.
    void print(std::string& text) const;

    struct TPrinted {
        int64_t count = 0;
        int64_t bytes = 0;
    };
    // The node's own figures rounded, plus its callees' printed totals: of
    // all its objects, or (age < m_OwnAged's size, else none of its own) of
    // those at least the age-th asked-for age old.
    static constexpr size_t kAllAges = static_cast<size_t>(-1);
    TPrinted printedTotal(size_t age = kAllAges) const;

    jmethodID m_MethodId;
    std::vector<TAllocationSite> m_Callees;  // in order of first appearance
    TEstimate m_Own;  // the objects whose trace ends here; totals are summed when printed
    // Of those, the ones at least each asked-for age old; empty when no age
    // was asked for or the node owns nothing.
    std::vector<TEstimate> m_OwnAged;
};

#endif
