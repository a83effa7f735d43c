#include "sampling/method_call_item.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "registry/jvm_info.h"
#include "sampling/report_output.h"

TMethodCallItem::TMethodCallItem() : m_Empty(true), m_Method(nullptr) {}

TMethodCallItem::TMethodCallItem(jmethodID method) : m_Empty(false), m_Method(method) {}

void TMethodCallItem::init(jmethodID method) {
    m_Method = method;
    m_Empty = false;
}

void TMethodCallItem::checkRootAndReplace(TPathIterator first, TPathIterator last) {
    if (!startsOverFor(first, last)) return;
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

void TMethodCallItem::merge(TMethodCallItem&& other) {
    // Pairs of a node here and the node of the same path in `other`, walked
    // without recursion, as a tree may be 1000 levels deep.
    std::vector<std::pair<TMethodCallItem*, TMethodCallItem*>> pending{{this, &other}};
    std::vector<size_t> same;
    while (!pending.empty()) {
        auto [into, from] = pending.back();
        pending.pop_back();
        into->m_Bill.m_Count += from->m_Bill.m_Count;
        into->m_Bill.m_Time += from->m_Bill.m_Time;
        into->m_Bill.m_RealTime = -1;
        // Children of no match move over whole; the matched ones are paired
        // only once into's children are all there, as appending may move them.
        same.assign(from->m_Children.size(), SIZE_MAX);
        size_t known = into->m_Children.size();
        for (size_t i = 0; i < from->m_Children.size(); ++i) {
            TMethodCallItem& child = from->m_Children[i];
            for (size_t j = 0; j < known; ++j) {
                if (into->m_Children[j].m_Method == child.m_Method) {
                    same[i] = j;
                    break;
                }
            }
            if (same[i] == SIZE_MAX) into->m_Children.push_back(std::move(child));
        }
        for (size_t i = 0; i < same.size(); ++i) {
            if (same[i] != SIZE_MAX) pending.emplace_back(&into->m_Children[same[i]], &from->m_Children[i]);
        }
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
