// The live-object table's nodes, cut from slabs of memory mapped for them
// alone; the slabs of a node size are unmapped when asked once no node of
// that size is in use (at each start of a profile, the table emptied).
//
// Taken from malloc, the nodes lay in the arenas of the allocating threads
// among the JVM's own small allocations for every tagged object: neither
// could be handed back while the other held a page, and each profile whose
// table grew beyond the last left more memory behind. Kept for the next
// table instead, they held the largest table so far for good. In slabs of
// their own, the table's memory is that of the profile under way and goes
// back to the system when the profile is over, and the JVM's freed
// allocations leave whole pages that malloc can give back.
#ifndef QUARNEL_HEAP_NODE_SLABS_H
#define QUARNEL_HEAP_NODE_SLABS_H

#include <cstddef>
#include <new>

// A block of this many bytes, from a slab; throws std::bad_alloc when no
// memory can be mapped.
void* takeNodeBlock(size_t bytes);
// Gives the block back for the next take of its size.
void giveNodeBlock(void* block, size_t bytes);
// Unmaps the slabs of every size none of whose blocks is in use.
void unmapIdleNodeSlabs();

// Blocks in use and the bytes mapped for them: for the tests.
struct TNodeSlabCounts {
    size_t blocksInUse = 0;
    size_t bytesMapped = 0;
};
TNodeSlabCounts nodeSlabCounts();

// An allocator whose blocks come from the slabs: the table's nodes of every
// kind and size.
template <class T>
struct TNodeSlabAllocator {
    using value_type = T;

    TNodeSlabAllocator() = default;
    template <class U>
    TNodeSlabAllocator(const TNodeSlabAllocator<U>&) {}

    T* allocate(size_t count) { return static_cast<T*>(takeNodeBlock(count * sizeof(T))); }
    void deallocate(T* block, size_t count) { giveNodeBlock(block, count * sizeof(T)); }

    template <class U>
    bool operator==(const TNodeSlabAllocator<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const TNodeSlabAllocator<U>&) const {
        return false;
    }
};

#endif
