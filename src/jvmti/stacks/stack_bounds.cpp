/*
 * Asks the C library for a thread's stack base and size and returns them as a half-open address
 * range, empty on failure.
 */
#include "jvmti/stacks/stack_bounds.h"

TStackBounds stackBoundsOf(pthread_t thread) {
    pthread_attr_t attributes;
    if (pthread_getattr_np(thread, &attributes) != 0) return {};
    void* base = nullptr;
    size_t size = 0;
    int failed = pthread_attr_getstack(&attributes, &base, &size);
    pthread_attr_destroy(&attributes);
    if (failed || !base || size == 0) return {};
    auto low = reinterpret_cast<uintptr_t>(base);
    return {low, low + size};
}
