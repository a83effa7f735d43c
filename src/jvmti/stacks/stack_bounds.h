// Where a thread's stack lies, learnt outside any signal handler, so that
// a handler that steps back from a frame the walker cannot place reads
// only memory of that stack.
#ifndef QUARNEL_JVMTI_STACKS_STACK_BOUNDS_H
#define QUARNEL_JVMTI_STACKS_STACK_BOUNDS_H

#include <pthread.h>

#include <cstddef>
#include <cstdint>

struct TStackBounds {
    uintptr_t low = 0;   // lowest address of the stack
    uintptr_t high = 0;  // one past its highest

    // True when [address, address + bytes) lies within the stack; never for
    // unknown bounds.
    bool holds(uintptr_t address, size_t bytes) const {
        return low < high && address >= low && address <= high && bytes <= high - address;
    }
};

// The stack of a live thread, or empty bounds when they cannot be had.
TStackBounds stackBoundsOf(pthread_t thread);

#endif
