// TCallFramePool: the trace buffers of the live-object table's records, fixed
// slices of g_SitesLevel frames cut from one growing array, so that recording
// an allocation trace never allocates. The pool and the table lean on each
// other: growth may move the array, and then re-aims the frame pointer of
// every record in g_Instances. Guarded, like the table, by g_CSInstances.
#ifndef QUARNEL_HEAP_CALL_FRAME_POOL_H
#define QUARNEL_HEAP_CALL_FRAME_POOL_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "base/handles_and_locks.h"
#include "jvm/jvmpi.h"

class TCallFramePool {
public:
    TCallFramePool() = default;
    TCallFramePool(const TCallFramePool&) = delete;
    TCallFramePool& operator=(const TCallFramePool&) = delete;

    // A slot for one trace: the oldest released one, else a fresh one.
    JVMPI_CallFrame* getCallFrame() QUARNEL_REQUIRES(g_CSInstances);
    // Releases the slot that holds `frame`.
    void freeCallFrame(JVMPI_CallFrame* frame) QUARNEL_REQUIRES(g_CSInstances);

    // The slots the pool holds, and how many of them are handed out.
    size_t slotCount() const QUARNEL_REQUIRES(g_CSInstances) { return m_SlotFlags.size(); }
    size_t slotsInUse() const QUARNEL_REQUIRES(g_CSInstances) {
        return static_cast<size_t>(m_NextSlot) - m_FreeSlots.size();
    }

    // Back to the empty pool, once no record holds a slot: slots are cut
    // g_SitesLevel frames long, so a new depth needs a pool of its own.
    void startOver() QUARNEL_REQUIRES(g_CSInstances);

    // The state; the pool's own test reads it.
    std::vector<JVMPI_CallFrame> m_Frames QUARNEL_GUARDED_BY(g_CSInstances);
    std::deque<int32_t> m_FreeSlots QUARNEL_GUARDED_BY(g_CSInstances);
    std::vector<unsigned char> m_SlotFlags QUARNEL_GUARDED_BY(g_CSInstances);
    int32_t m_NextSlot QUARNEL_GUARDED_BY(g_CSInstances) = 0;

private:
    // Adds half the pool (at least 10000 slots), after checking the stored
    // traces, and re-aims them.
    void growCallFramePool() QUARNEL_REQUIRES(g_CSInstances);
};

// The pool of g_Instances' records.
extern TCallFramePool& g_CallFramePool QUARNEL_GUARDED_BY(g_CSInstances);

#endif
