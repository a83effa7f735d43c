// Free memory handed back to the system.
//
// malloc keeps what a thread frees in that thread's arena; only the top of
// an arena is ever given back by itself. The agent frees much at a time: a
// dump's report texts, a stop's or a start's pauses in the allocations. The
// JVM's own small allocations (a tag for every tracked object) then settle
// among the holes, and the next large allocation may take new memory. After
// such a command the free pages of every arena are handed back (where the C
// library can), so that the resident memory follows what is in use.
#ifndef QUARNEL_BASE_FREE_MEMORY_H
#define QUARNEL_BASE_FREE_MEMORY_H

// Gives the free pages of malloc's arenas back to the system; nothing where
// the C library offers no way to.
void returnFreeMemory();

#endif
