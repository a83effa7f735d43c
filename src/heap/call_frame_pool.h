// TCallFramePool: the trace buffers of the live-object table's records, fixed
// slices of g_SitesLevel frames, so that recording an allocation trace never
// allocates. The slices are cut from chunks of 10000 slots that never move
// once made: growth adds a chunk, and no stored trace has to be re-aimed.
// Guarded, like the table, by g_CSInstances.
//
// Before each growth the pool checks the stored traces: one that claims
// frames but whose first frame names no method means the table's traces are
// corrupt, and the process ends with "dump: <records>". The verdict is kept
// as traces are stored and released rather than found by a walk of every
// record, which under the lock every allocating thread needs cost a pause as
// long as the table.
#ifndef QUARNEL_HEAP_CALL_FRAME_POOL_H
#define QUARNEL_HEAP_CALL_FRAME_POOL_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "base/handles_and_locks.h"
#include "jvm/jvmpi.h"

class TCallFramePool {
public:
    static constexpr int32_t kChunkSlots = 10000;

    TCallFramePool() = default;
    TCallFramePool(const TCallFramePool&) = delete;
    TCallFramePool& operator=(const TCallFramePool&) = delete;

    // A slot for one trace: the oldest released one, else a fresh one.
    JVMPI_CallFrame* getCallFrame() QUARNEL_REQUIRES(g_CSInstances);
    // Releases the slot that holds `frame`.
    void freeCallFrame(JVMPI_CallFrame* frame) QUARNEL_REQUIRES(g_CSInstances);

    // A record's trace is in its slot now, or is about to leave it.
    void noteStoredTrace(const JVMPI_CallTrace& trace) QUARNEL_REQUIRES(g_CSInstances);
    void noteReleasedTrace(const JVMPI_CallTrace& trace) QUARNEL_REQUIRES(g_CSInstances);

    // The slots the pool holds, and how many of them are handed out.
    size_t slotCount() const QUARNEL_REQUIRES(g_CSInstances) { return m_SlotFlags.size(); }
    size_t slotsInUse() const QUARNEL_REQUIRES(g_CSInstances) {
        return static_cast<size_t>(m_NextSlot) - m_FreeSlots.size();
    }

    // The first frame of a slot the pool holds.
    JVMPI_CallFrame* slotFrames(int32_t slot) const QUARNEL_REQUIRES(g_CSInstances);

    // Back to the empty pool, once no record holds a slot: slots are cut
    // g_SitesLevel frames long, so a new depth needs a pool of its own.
    void startOver() QUARNEL_REQUIRES(g_CSInstances);

    // The state; the pool's own test reads it.
    std::vector<std::unique_ptr<JVMPI_CallFrame[]>> m_Chunks QUARNEL_GUARDED_BY(g_CSInstances);
    std::deque<int32_t> m_FreeSlots QUARNEL_GUARDED_BY(g_CSInstances);
    std::vector<unsigned char> m_SlotFlags QUARNEL_GUARDED_BY(g_CSInstances);
    int32_t m_NextSlot QUARNEL_GUARDED_BY(g_CSInstances) = 0;
    // Stored traces that claim frames and name no method in their first.
    size_t m_BrokenTraces QUARNEL_GUARDED_BY(g_CSInstances) = 0;

private:
    // Checks the stored traces, then adds a chunk.
    void growCallFramePool() QUARNEL_REQUIRES(g_CSInstances);

    // The chunks by address, each with its place in m_Chunks: a released
    // frame is placed by a search of these.
    std::vector<std::pair<const JVMPI_CallFrame*, int32_t>> m_ChunksByAddress QUARNEL_GUARDED_BY(g_CSInstances);
};

// The pool of g_Instances' records.
extern TCallFramePool& g_CallFramePool QUARNEL_GUARDED_BY(g_CSInstances);

#endif
