// The live-object table's nodes, kept for the next table rather than given
// back to malloc. A table is emptied at each start of a profile and fills
// again from the allocating threads; given back, its nodes (hundreds of
// thousands over a few profiles of a busy program) were taken from malloc
// anew each time, in the arenas of those threads, among the JVM's own small
// allocations for every tagged object. Kept here, the table's memory is that
// of the largest table so far, and each later table reuses it.
#ifndef QUARNEL_HEAP_NODE_RECYCLER_H
#define QUARNEL_HEAP_NODE_RECYCLER_H

#include <cstddef>

// Blocks of this many bytes: one kept earlier, else a new one.
void* takeRecycledBlock(size_t bytes);
// Keeps the block for a later take of the same size.
void keepRecycledBlock(void* block, size_t bytes);

// Blocks kept, not handed out, and their bytes: for the tests.
struct TRecyclerCounts {
    size_t blocks = 0;
    size_t bytes = 0;
};
TRecyclerCounts recyclerCounts();

// An allocator whose blocks go through the recycler: the table's nodes of
// every kind and size.
template <class T>
struct TRecyclingAllocator {
    using value_type = T;

    TRecyclingAllocator() = default;
    template <class U>
    TRecyclingAllocator(const TRecyclingAllocator<U>&) {}

    T* allocate(size_t count) { return static_cast<T*>(takeRecycledBlock(count * sizeof(T))); }
    void deallocate(T* block, size_t count) { keepRecycledBlock(block, count * sizeof(T)); }

    template <class U>
    bool operator==(const TRecyclingAllocator<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const TRecyclingAllocator<U>&) const {
        return false;
    }
};

#endif
