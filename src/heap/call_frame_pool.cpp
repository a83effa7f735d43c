// The call-frame pool's slots and its growth. Everything here runs with
// g_CSInstances held.
#include "heap/call_frame_pool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "heap/instance_table.h"
#include "heap/trace_depth.h"

namespace {
// A count of zero claims no frames, so the first frame is not looked at. A negative failure code
// counts as claiming some.
bool isBroken(const TTraceKey& trace) {
    return trace.numFrames != 0 && !trace.frames[0].method_id;
}

// A failure's negative count keeps no frames and a deep trace is cut to the slot: at depth 10, -3
// gives 0 and 25 gives 10.
jint keptFrames(jint numFrames) {
    return std::min(std::max(numFrames, 0), g_SitesLevel);
}

uint64_t mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

size_t chunkFrames() {
    return static_cast<size_t>(TCallFramePool::kChunkSlots) * static_cast<size_t>(g_SitesLevel);
}
}  // namespace

size_t TSlotTraceHash::operator()(const TTraceKey& key) const {
    return TCallFramePool::hashOf(key);
}

// The raw count seeds the hash, while only the frames a slot keeps are read. A hash taken at
// another g_SitesLevel may therefore miss the stored trace.
size_t TCallFramePool::hashOf(const TTraceKey& key) {
    uint64_t h = static_cast<uint64_t>(static_cast<uint32_t>(key.numFrames));
    for (jint i = 0, kept = keptFrames(key.numFrames); i < kept; ++i) {
        h = mix(h ^ reinterpret_cast<uintptr_t>(key.frames[i].method_id)) * 31;
        h ^= static_cast<uint32_t>(key.frames[i].lineno);
    }
    return static_cast<size_t>(mix(h));
}

// Gives the same hash as the key the slot was filled from, because the slot keeps the raw count
// and hashOf cuts it the same way.
size_t TSlotTraceHash::operator()(int32_t slot) const QUARNEL_NO_THREAD_SAFETY_ANALYSIS {
    return (*this)(pool->slotTrace(slot));
}

// Raw counts are compared first: at depth 10, traces of 12 and 15 frames stay apart though both
// keep ten.
bool TSlotTraceEq::operator()(const TTraceKey& key, int32_t slot) const QUARNEL_NO_THREAD_SAFETY_ANALYSIS {
    TTraceKey stored = pool->slotTrace(slot);
    if (stored.numFrames != key.numFrames) return false;
    for (jint i = 0, kept = keptFrames(key.numFrames); i < kept; ++i) {
        if (stored.frames[i].method_id != key.frames[i].method_id || stored.frames[i].lineno != key.frames[i].lineno)
            return false;
    }
    return true;
}

TTraceKey TCallFramePool::slotTrace(int32_t slot) const {
    return {slotFrames(slot), m_SlotFrameCounts[static_cast<size_t>(slot)]};
}

int32_t TCallFramePool::shareTrace(const TTraceKey& trace, size_t hash) {
    auto found = m_SlotsByTrace.find(trace, hash);
    if (found != m_SlotsByTrace.end()) {
        ++m_SlotUsers[static_cast<size_t>(*found)];
        return *found;
    }
    int32_t slot = takeSlot();
    std::copy(trace.frames, trace.frames + keptFrames(trace.numFrames), slotFrames(slot));
    m_SlotUsers[static_cast<size_t>(slot)] = 1;
    m_SlotFrameCounts[static_cast<size_t>(slot)] = trace.numFrames;
    // The set hashes the slot through its stored trace, so the frames and the count must be in
    // place by now.
    m_SlotsByTrace.insert(slot);
    if (isBroken(slotTrace(slot))) ++m_BrokenTraces;
    return slot;
}

void TCallFramePool::releaseSlot(int32_t slot) {
    if (--m_SlotUsers[static_cast<size_t>(slot)] > 0) return;
    // Erasing finds the entry by hashing the slot's trace, so it has to come before the slot can
    // be overwritten.
    m_SlotsByTrace.erase(slot);
    if (isBroken(slotTrace(slot))) --m_BrokenTraces;
    freeSlot(slot);
}

// The slot gets no user count and no entry in m_SlotsByTrace, so it goes back through
// freeCallFrame, not releaseSlot.
JVMPI_CallFrame* TCallFramePool::getCallFrame() {
    return slotFrames(takeSlot());
}

int32_t TCallFramePool::takeSlot() {
    int32_t slot;
    if (!m_FreeSlots.empty()) {
        slot = m_FreeSlots.front();
        m_FreeSlots.pop_front();
    } else {
        if (static_cast<size_t>(m_NextSlot) >= slotCount()) growCallFramePool();
        slot = m_NextSlot++;
    }
    m_SlotFlags[static_cast<size_t>(slot)] = 1;
    return slot;
}

// At depth 10, slot 10003 is in chunk 1, starting at frame 30. This holds only while g_SitesLevel
// is the depth the chunks were cut for.
JVMPI_CallFrame* TCallFramePool::slotFrames(int32_t slot) const {
    const std::unique_ptr<JVMPI_CallFrame[]>& chunk = m_Chunks[static_cast<size_t>(slot / kChunkSlots)];
    return chunk.get() + static_cast<size_t>(slot % kChunkSlots) * static_cast<size_t>(g_SitesLevel);
}

void TCallFramePool::growCallFramePool() {
    // A corrupt trace: growing would spread the damage.
    if (m_BrokenTraces > 0) {
        std::printf("dump: %d\n", static_cast<int>(g_Instances.size()));
        std::fflush(stdout);
        std::exit(1);
    }
    // Value-initialised: every new frame is line 0 with no method.
    m_Chunks.emplace_back(new JVMPI_CallFrame[chunkFrames()]());
    m_ChunkDepth = g_SitesLevel;
    auto index = static_cast<int32_t>(m_Chunks.size() - 1);
    std::pair<const JVMPI_CallFrame*, int32_t> entry(m_Chunks.back().get(), index);
    // A new chunk may lie at a lower address than older ones, so it goes in at its sorted place;
    // slotOf's binary search depends on that order.
    m_ChunksByAddress.insert(std::upper_bound(m_ChunksByAddress.begin(), m_ChunksByAddress.end(), entry), entry);
    m_SlotFlags.resize(m_SlotFlags.size() + kChunkSlots, 0);
    m_SlotUsers.resize(m_SlotFlags.size(), 0);
    m_SlotFrameCounts.resize(m_SlotFlags.size(), 0);
}

// The frame must lie in one of the chunks. Any frame of a slot will do, as the division drops the
// rest: at depth 10, frame 37 of chunk 2 gives slot 20003.
int32_t TCallFramePool::slotOf(const JVMPI_CallFrame* frame) const {
    // The last chunk that begins at or before the frame holds it.
    auto after = std::upper_bound(
        m_ChunksByAddress.begin(), m_ChunksByAddress.end(), frame,
        [](const JVMPI_CallFrame* address, const std::pair<const JVMPI_CallFrame*, int32_t>& chunk) {
            return address < chunk.first;
        });
    const auto& chunk = *(after - 1);
    auto inChunk = static_cast<int32_t>(static_cast<size_t>(frame - chunk.first) / static_cast<size_t>(g_SitesLevel));
    return chunk.second * kChunkSlots + inChunk;
}

void TCallFramePool::freeCallFrame(const JVMPI_CallFrame* frame) {
    freeSlot(slotOf(frame));
}

void TCallFramePool::freeSlot(int32_t slot) {
    m_SlotFlags[static_cast<size_t>(slot)] = 0;
    m_FreeSlots.push_back(slot);
}

void TCallFramePool::startOver() {
    m_Chunks.clear();
    m_ChunksByAddress.clear();
    m_FreeSlots.clear();
    m_SlotFlags.clear();
    m_SlotFlags.shrink_to_fit();
    m_SlotUsers.clear();
    m_SlotUsers.shrink_to_fit();
    m_SlotFrameCounts.clear();
    m_SlotFrameCounts.shrink_to_fit();
    m_SlotsByTrace.clear();
    m_NextSlot = 0;
    m_BrokenTraces = 0;
}

// Reuse needs g_SitesLevel to equal depth already, since chunkFrames sizes the fill by it.
void TCallFramePool::startOverFor(int depth) {
    if (m_Chunks.empty() || depth != m_ChunkDepth) {
        startOver();
        return;
    }
    // Erased one by one, the set keeps its room (clear gives a large one back).
    for (auto slot = m_SlotsByTrace.begin(); slot != m_SlotsByTrace.end();) m_SlotsByTrace.erase(slot++);
    for (const std::unique_ptr<JVMPI_CallFrame[]>& chunk : m_Chunks)
        std::fill(chunk.get(), chunk.get() + chunkFrames(), JVMPI_CallFrame{});
    m_FreeSlots.clear();
    // The lists keep their length, so slotCount still covers the kept chunks and takeSlot hands
    // out their slots again before growing.
    std::fill(m_SlotFlags.begin(), m_SlotFlags.end(), 0);
    std::fill(m_SlotUsers.begin(), m_SlotUsers.end(), 0);
    std::fill(m_SlotFrameCounts.begin(), m_SlotFrameCounts.end(), 0);
    m_NextSlot = 0;
    m_BrokenTraces = 0;
}
