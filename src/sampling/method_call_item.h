// TMethodCallItem: a node of a thread's call tree, held by value with its
// whole subtree.
#ifndef QUARNEL_SAMPLING_METHOD_CALL_ITEM_H
#define QUARNEL_SAMPLING_METHOD_CALL_ITEM_H

#include <cstdint>
#include <string>
#include <vector>

#include "base/handles_and_locks.h"
#include "jvm/jvmpi.h"
#include "sampling/method_bill.h"

class TMethodCallItem {
public:
    TMethodCallItem();                           // an empty root
    explicit TMethodCallItem(jmethodID method);  // a node for the method

    void init(jmethodID method);
    bool isEmpty() const { return m_Empty; }

    // Paths are ranges of method ids, outermost first.
    using TPathIterator = std::vector<jmethodID>::const_iterator;

    // On a root: true when the path's first method differs from the root's,
    // so that the tree starts again (checkRootAndReplace) for the path.
    bool startsOverFor(TPathIterator first, TPathIterator last) const {
        return first != last && !m_Empty && m_Method != *first;
    }

    // On a root: starts the tree again when the path's first method differs.
    void checkRootAndReplace(TPathIterator first, TPathIterator last);

    // Adds the tree `other`, whose root has this node's method, path by path:
    // each of its nodes' samples and time to the node of the same path here,
    // made where there is none. Its subtrees are moved, not copied.
    void merge(TMethodCallItem&& other);

    // Charges one sample and `delta` ms to every node along the path.
    void add(TPathIterator first, TPathIterator last, int64_t delta);

    // Own time: time minus the children's times; cached until clearRealTime.
    int64_t getRealTime();
    void clearRealTime();

    // Writes this node and its subtree to the sampling report.
    void print(const std::string& threadName, uint32_t level, uint32_t maxLevel)
        QUARNEL_REQUIRES(g_SamplingCS);

    bool m_Empty;
    jmethodID m_Method;
    TMethodBillInfo m_Bill;
    std::vector<TMethodCallItem> m_Children;
};

#endif
