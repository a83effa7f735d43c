// The samples a thread's CPU ticks owe, and the walk they are charged to.
// Every tick says how many milliseconds of CPU the thread has used since
// the one before (a timer's signal comes on the kernel's clock tick, 4 ms at
// 250 Hz, with the milliseconds in between as its overruns; a counter's
// comes after each one); the sampler takes one sample a cycle while any is
// owed, each charged to the walk of the latest tick: one sample per
// millisecond of CPU, charged where the thread was when it ended, and none
// for a thread that used no CPU. Kept by the sampler for each thread, under
// the thread table's signal lock.
#ifndef QUARNEL_JVMTI_STACKS_OWED_WALK_H
#define QUARNEL_JVMTI_STACKS_OWED_WALK_H

#include <cstdint>
#include <vector>

#include "jvm/jvmpi.h"

// More owed than this is forgotten: the sampler is that far behind the
// thread (held up, or starved of CPU by a thousand busy threads), and a
// thread that owes more than cycles can catch up would be sampled in every
// cycle for long after, and threads that ran early over those that ran late.
constexpr uint32_t kMostOwedMs = 20;

class TOwedWalk {
public:
    // Milliseconds of CPU used since the last call.
    void owe(uint32_t milliseconds);

    // The walk of the latest tick replaces the one held: its frames, or its
    // count alone when that is a failure code. What was owed to the older
    // walk goes to this one: it is the thread's latest place.
    void replace(const JVMPI_CallFrame* frames, jint count);

    bool owes() const { return m_Owed > 0; }

    // One sample's walk: at most `depth` frames into `out`; the held count
    // or failure code. `none` (nothing copied) when nothing is owed or no
    // walk was ever held.
    jint give(JVMPI_CallFrame* out, jint depth, jint none);

    // Milliseconds forgotten past kMostOwedMs.
    uint64_t forgotten() const { return m_Forgotten; }

private:
    std::vector<JVMPI_CallFrame> m_Frames;
    jint m_Count = 0;
    bool m_Held = false;
    uint32_t m_Owed = 0;
    uint64_t m_Forgotten = 0;
};

#endif
