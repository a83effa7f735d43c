#include "base/free_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void returnFreeMemory() {
#if defined(__GLIBC__)
    // 0: keep no padding at the top; every arena's whole free pages go too.
    malloc_trim(0);
#endif
}
