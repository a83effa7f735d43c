// A few sizes only (the B-tree's leaf, its inner node, and the small roots of
// a table just begun), each with its list of kept blocks. The table's
// changes are made under g_CSInstances, but tables of the tests are not:
// the recycler has a lock of its own, a leaf, never contended in the agent.
#include "heap/node_recycler.h"

#include <new>
#include <utility>
#include <vector>

#include "base/tmutex.h"

namespace {
struct TSizeClass {
    size_t bytes;
    std::vector<void*> kept;
};

struct TRecycler {
    TMutex lock;
    std::vector<TSizeClass> sizes QUARNEL_GUARDED_BY(lock);

    TSizeClass& sizeClass(size_t bytes) QUARNEL_REQUIRES(lock) {
        for (TSizeClass& size : sizes)
            if (size.bytes == bytes) return size;
        sizes.push_back({bytes, {}});
        return sizes.back();
    }
};

// Never destroyed: blocks may be kept until the process ends.
TRecycler& recycler() {
    static TRecycler* const instance = new TRecycler();
    return *instance;
}
}  // namespace

void* takeRecycledBlock(size_t bytes) {
    {
        TRecycler& all = recycler();
        CLocker<TMutex> lock(all.lock);
        std::vector<void*>& kept = all.sizeClass(bytes).kept;
        if (!kept.empty()) {
            void* block = kept.back();
            kept.pop_back();
            return block;
        }
    }
    return ::operator new(bytes);
}

void keepRecycledBlock(void* block, size_t bytes) {
    TRecycler& all = recycler();
    CLocker<TMutex> lock(all.lock);
    try {
        all.sizeClass(bytes).kept.push_back(block);
    } catch (const std::bad_alloc&) {
        ::operator delete(block);  // no room to keep it: given back after all
    }
}

TRecyclerCounts recyclerCounts() {
    TRecycler& all = recycler();
    CLocker<TMutex> lock(all.lock);
    TRecyclerCounts counts;
    for (const TSizeClass& size : all.sizes) {
        counts.blocks += size.kept.size();
        counts.bytes += size.kept.size() * size.bytes;
    }
    return counts;
}
