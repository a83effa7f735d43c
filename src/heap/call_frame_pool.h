// TCallFramePool: the trace buffers of the live-object table's records, fixed
// slices of g_SitesLevel frames, so that recording an allocation trace never
// allocates. The slices are cut from chunks of 10000 slots that never move
// once made: growth adds a chunk, and no stored trace has to be re-aimed.
// Guarded, like the table, by g_CSInstances.
//
// Records with the same trace share one slot. A program allocates millions
// of objects from a few thousand places, and a slot of ten frames is 160
// bytes, more than twice the rest of a record: a copy per object was most
// of the agent's memory and of the pages it touched. A shared slot counts
// its records and goes back to the pool with the last of them; released
// slots are still reused oldest first.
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

#include <absl/container/flat_hash_set.h>

#include "base/handles_and_locks.h"
#include "jvm/jvmpi.h"

class TCallFramePool;

// A trace as it is looked up: its frame count and the frames it keeps.
struct TTraceKey {
    const JVMPI_CallFrame* frames;
    jint numFrames;
};

// Hashing and comparing the slots by the traces they hold, so that a trace
// is found without a copy of it being made first.
struct TSlotTraceHash {
    using is_transparent = void;
    const TCallFramePool* pool;
    size_t operator()(const TTraceKey& key) const;
    size_t operator()(int32_t slot) const;
};
struct TSlotTraceEq {
    using is_transparent = void;
    const TCallFramePool* pool;
    bool operator()(int32_t a, int32_t b) const { return a == b; }
    bool operator()(const TTraceKey& key, int32_t slot) const;
    bool operator()(int32_t slot, const TTraceKey& key) const { return (*this)(key, slot); }
};

class TCallFramePool {
public:
    static constexpr int32_t kChunkSlots = 10000;

    TCallFramePool() = default;
    TCallFramePool(const TCallFramePool&) = delete;
    TCallFramePool& operator=(const TCallFramePool&) = delete;

    // The hash of a trace as the pool finds it, to be taken before the lock:
    // it reads the trace and the depth, nothing of the pool.
    static size_t hashOf(const TTraceKey& trace);

    // The slot that holds this trace (numFrames as the JVM gave it, the
    // first max(0, numFrames) frames, at most g_SitesLevel), with one more
    // record counted on it; a trace not yet stored gets a slot of its own.
    // `hash` is hashOf(trace).
    int32_t shareTrace(const TTraceKey& trace, size_t hash) QUARNEL_REQUIRES(g_CSInstances);
    int32_t shareTrace(const JVMPI_CallFrame* frames, jint numFrames) QUARNEL_REQUIRES(g_CSInstances) {
        TTraceKey trace{frames, numFrames};
        return shareTrace(trace, hashOf(trace));
    }
    // One record fewer on the slot; the last one releases it.
    void releaseSlot(int32_t slot) QUARNEL_REQUIRES(g_CSInstances);

    // A slot for one trace: the oldest released one, else a fresh one.
    JVMPI_CallFrame* getCallFrame() QUARNEL_REQUIRES(g_CSInstances);
    // Releases the slot that holds `frame`.
    void freeCallFrame(const JVMPI_CallFrame* frame) QUARNEL_REQUIRES(g_CSInstances);

    // The records a slot's trace is shared by.
    uint32_t slotUsers(int32_t slot) const QUARNEL_REQUIRES(g_CSInstances) {
        return m_SlotUsers[static_cast<size_t>(slot)];
    }
    // The trace a slot holds.
    TTraceKey slotTrace(int32_t slot) const QUARNEL_REQUIRES(g_CSInstances);

    // The slots the pool holds, and how many of them are handed out.
    size_t slotCount() const QUARNEL_REQUIRES(g_CSInstances) { return m_SlotFlags.size(); }
    size_t slotsInUse() const QUARNEL_REQUIRES(g_CSInstances) {
        return static_cast<size_t>(m_NextSlot) - m_FreeSlots.size();
    }

    // The first frame of a slot the pool holds, and the slot of a frame.
    JVMPI_CallFrame* slotFrames(int32_t slot) const QUARNEL_REQUIRES(g_CSInstances);
    int32_t slotOf(const JVMPI_CallFrame* frame) const QUARNEL_REQUIRES(g_CSInstances);

    // Back to the empty pool, once no record holds a slot: slots are cut
    // g_SitesLevel frames long, so a new depth needs a pool of its own.
    void startOver() QUARNEL_REQUIRES(g_CSInstances);
    // The same, for slots of depth frames, keeping the chunks (and the
    // room of the slot lists) when they were cut for that depth: each
    // profile reuses the memory of the last one rather than giving it back
    // and taking it again.
    void startOverFor(int depth) QUARNEL_REQUIRES(g_CSInstances);

    // The state; the pool's own test reads it.
    std::vector<std::unique_ptr<JVMPI_CallFrame[]>> m_Chunks QUARNEL_GUARDED_BY(g_CSInstances);
    std::deque<int32_t> m_FreeSlots QUARNEL_GUARDED_BY(g_CSInstances);
    std::vector<unsigned char> m_SlotFlags QUARNEL_GUARDED_BY(g_CSInstances);
    int32_t m_NextSlot QUARNEL_GUARDED_BY(g_CSInstances) = 0;
    // Stored traces that claim frames and name no method in their first.
    size_t m_BrokenTraces QUARNEL_GUARDED_BY(g_CSInstances) = 0;
    // Per slot: the records that share it and its trace's frame count.
    std::vector<uint32_t> m_SlotUsers QUARNEL_GUARDED_BY(g_CSInstances);
    std::vector<jint> m_SlotFrameCounts QUARNEL_GUARDED_BY(g_CSInstances);
    // The slots in use, found by their traces.
    absl::flat_hash_set<int32_t, TSlotTraceHash, TSlotTraceEq> m_SlotsByTrace QUARNEL_GUARDED_BY(g_CSInstances){
        0, TSlotTraceHash{this}, TSlotTraceEq{this}};

private:
    // getCallFrame's slot, by number.
    int32_t takeSlot() QUARNEL_REQUIRES(g_CSInstances);
    void freeSlot(int32_t slot) QUARNEL_REQUIRES(g_CSInstances);
    // Checks the stored traces, then adds a chunk.
    void growCallFramePool() QUARNEL_REQUIRES(g_CSInstances);

    // The chunks by address, each with its place in m_Chunks: a released
    // frame is placed by a search of these.
    std::vector<std::pair<const JVMPI_CallFrame*, int32_t>> m_ChunksByAddress QUARNEL_GUARDED_BY(g_CSInstances);
    // The depth the chunks were cut for.
    int m_ChunkDepth QUARNEL_GUARDED_BY(g_CSInstances) = 0;
};

// The pool of g_Instances' records.
extern TCallFramePool& g_CallFramePool QUARNEL_GUARDED_BY(g_CSInstances);

#endif
