// A few sizes only (the B-tree's leaf, its inner node, and the small roots of
// a table just begun), each with its slabs and its list of free blocks. The
// table's changes are made under g_CSInstances, but tables of the tests are
// not: the slabs have a lock of their own, a leaf, never contended in the
// agent.
#include "heap/node_slabs.h"

#include <sys/mman.h>

#include <cstddef>
#include <vector>

#include "base/tmutex.h"

namespace {
// A busy table takes some tens of slabs, a small one one.
constexpr size_t kSlabBytes = size_t{1} << 20;

// A free block holds the link to the next.
struct TFreeBlock {
    TFreeBlock* next;
};

struct TSizeClass {
    size_t bytes = 0;      // as asked for
    size_t stride = 0;     // as cut: aligned as malloc's blocks are
    size_t slabBytes = 0;  // a block larger than a slab has a slab of its own
    std::vector<void*> slabs;
    TFreeBlock* free = nullptr;
    char* unused = nullptr;  // the rest of the last slab, never handed out
    char* unusedEnd = nullptr;
    size_t inUse = 0;
};

TSizeClass sizeClassFor(size_t bytes) {
    constexpr size_t kAlign = alignof(std::max_align_t);
    TSizeClass size;
    size.bytes = bytes;
    size.stride = bytes < sizeof(TFreeBlock) ? sizeof(TFreeBlock) : (bytes + kAlign - 1) / kAlign * kAlign;
    size.slabBytes = size.stride > kSlabBytes ? size.stride : kSlabBytes;
    return size;
}

void* cutBlock(TSizeClass& size) {
    if (size.free) {
        TFreeBlock* block = size.free;
        size.free = block->next;
        return block;
    }
    if (static_cast<size_t>(size.unusedEnd - size.unused) < size.stride) {
        size.slabs.reserve(size.slabs.size() + 1);  // may throw, before anything is mapped
        void* slab = mmap(nullptr, size.slabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (slab == MAP_FAILED) throw std::bad_alloc();
        size.slabs.push_back(slab);
        size.unused = static_cast<char*>(slab);
        size.unusedEnd = size.unused + size.slabBytes;
    }
    void* block = size.unused;
    size.unused += size.stride;
    return block;
}

void unmapAll(TSizeClass& size) {
    for (void* slab : size.slabs) munmap(slab, size.slabBytes);
    std::vector<void*>().swap(size.slabs);
    size.free = nullptr;
    size.unused = size.unusedEnd = nullptr;
}

struct TSlabs {
    TMutex lock;
    std::vector<TSizeClass> sizes QUARNEL_GUARDED_BY(lock);

    TSizeClass& sizeClass(size_t bytes) QUARNEL_REQUIRES(lock) {
        for (TSizeClass& size : sizes)
            if (size.bytes == bytes) return size;
        sizes.push_back(sizeClassFor(bytes));
        return sizes.back();
    }
};

// Never destroyed: blocks may be in use until the process ends.
TSlabs& slabs() {
    static TSlabs* const instance = new TSlabs();
    return *instance;
}
}  // namespace

void* takeNodeBlock(size_t bytes) {
    TSlabs& all = slabs();
    CLocker<TMutex> lock(all.lock);
    TSizeClass& size = all.sizeClass(bytes);
    void* block = cutBlock(size);
    ++size.inUse;
    return block;
}

void giveNodeBlock(void* block, size_t bytes) {
    TSlabs& all = slabs();
    CLocker<TMutex> lock(all.lock);
    TSizeClass& size = all.sizeClass(bytes);
    --size.inUse;
    auto* freed = static_cast<TFreeBlock*>(block);
    freed->next = size.free;
    size.free = freed;
}

void unmapIdleNodeSlabs() {
    TSlabs& all = slabs();
    CLocker<TMutex> lock(all.lock);
    for (TSizeClass& size : all.sizes)
        if (size.inUse == 0) unmapAll(size);
}

TNodeSlabCounts nodeSlabCounts() {
    TSlabs& all = slabs();
    CLocker<TMutex> lock(all.lock);
    TNodeSlabCounts counts;
    for (const TSizeClass& size : all.sizes) {
        counts.blocksInUse += size.inUse;
        counts.bytesMapped += size.slabs.size() * size.slabBytes;
    }
    return counts;
}
