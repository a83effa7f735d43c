/*
 * Merges sampled call paths into a tree whose nodes bill every sample that passed through them. On
 * a root that already has a method, checkRootAndReplace must run before add whenever the path may
 * start elsewhere, because add ends the process on a mismatch. Own times are cached and add does
 * not reset them, so clearRealTime has to run after new samples and before getRealTime.
 */
#include "sampling/method_call_item.h"

#include <cstdio>
#include <cstdlib>

#include "registry/jvm_info.h"
#include "sampling/report_output.h"

TMethodCallItem::TMethodCallItem() : m_Empty(true), m_Method(nullptr) {}

TMethodCallItem::TMethodCallItem(jmethodID method) : m_Empty(false), m_Method(method) {}

void TMethodCallItem::init(jmethodID method) {
    m_Method = method;
    m_Empty = false;
}

void TMethodCallItem::checkRootAndReplace(TPathIterator first, TPathIterator last) {
    // An empty root is left alone; add initialises it from the path.
    if (first == last || m_Empty || m_Method == *first) return;
    m_Children.clear();
    m_Method = *first;
    m_Bill.clear();
}

namespace {
// A path that disagrees with its tree means the agent's own data is corrupt.
[[noreturn]] void reportCallTraceBug(jmethodID nodeMethod, jmethodID pathMethod) {
    std::printf("m_Method: %s\n", getMethodName(nodeMethod).c_str());
    std::printf("method: %s\n", getMethodName(pathMethod).c_str());
    std::printf("Call trace bug.\n");
    std::fflush(stdout);
    std::exit(1);
}
}  // namespace

void TMethodCallItem::add(TPathIterator first, TPathIterator last, int64_t delta) {
    TMethodCallItem* node = this;
    if (first == last) return;
    if (node->m_Empty) node->init(*first);
    if (node->m_Method != *first) reportCallTraceBug(node->m_Method, *first);
    // Iterative descent: one node per path element, no recursion.
    for (;;) {
        node->m_Bill.m_Count += 1;
        // Time includes callees: path A, B with 5 ms and then path A with 3 ms leave A at 8 and B
        // at 5, so A's own time is 3.
        node->m_Bill.m_Time += delta;
        if (++first == last) return;
        TMethodCallItem* child = nullptr;
        for (TMethodCallItem& candidate : node->m_Children) {
            if (candidate.m_Method == *first) {
                child = &candidate;
                break;
            }
        }
        if (!child) {
            // Growth may move the siblings, so child is taken afterwards; node itself lies outside
            // this vector and stays valid.
            node->m_Children.emplace_back(*first);
            child = &node->m_Children.back();
        }
        node = child;
    }
}

int64_t TMethodCallItem::getRealTime() {
    if (m_Bill.m_RealTime >= 0) return m_Bill.m_RealTime;
    int64_t own = m_Bill.m_Time;
    // Direct children suffice, as their times already include their descendants.
    for (const TMethodCallItem& child : m_Children) own -= child.m_Bill.m_Time;
    m_Bill.m_RealTime = own;
    return own;
}

void TMethodCallItem::clearRealTime() {
    m_Bill.m_RealTime = -1;
    for (TMethodCallItem& child : m_Children) child.clearRealTime();
}
