// The call-frame pool's slots and its growth. Everything here runs with
// g_CSInstances held.
#include "heap/call_frame_pool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "heap/instance_table.h"
#include "heap/trace_depth.h"

namespace {
bool isBroken(const JVMPI_CallTrace& trace) {
    return trace.frames && trace.num_frames != 0 && !trace.frames[0].method_id;
}

size_t chunkFrames() {
    return static_cast<size_t>(TCallFramePool::kChunkSlots) * static_cast<size_t>(g_SitesLevel);
}
}  // namespace

JVMPI_CallFrame* TCallFramePool::getCallFrame() {
    int32_t slot;
    if (!m_FreeSlots.empty()) {
        slot = m_FreeSlots.front();
        m_FreeSlots.pop_front();
    } else {
        if (static_cast<size_t>(m_NextSlot) >= slotCount()) growCallFramePool();
        slot = m_NextSlot++;
    }
    m_SlotFlags[static_cast<size_t>(slot)] = 1;
    return slotFrames(slot);
}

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
    auto index = static_cast<int32_t>(m_Chunks.size() - 1);
    std::pair<const JVMPI_CallFrame*, int32_t> entry(m_Chunks.back().get(), index);
    m_ChunksByAddress.insert(std::upper_bound(m_ChunksByAddress.begin(), m_ChunksByAddress.end(), entry), entry);
    m_SlotFlags.resize(m_SlotFlags.size() + kChunkSlots, 0);
}

void TCallFramePool::freeCallFrame(JVMPI_CallFrame* frame) {
    // The last chunk that begins at or before the frame holds it.
    auto after = std::upper_bound(
        m_ChunksByAddress.begin(), m_ChunksByAddress.end(), frame,
        [](const JVMPI_CallFrame* address, const std::pair<const JVMPI_CallFrame*, int32_t>& chunk) {
            return address < chunk.first;
        });
    const auto& chunk = *(after - 1);
    auto inChunk = static_cast<int32_t>(static_cast<size_t>(frame - chunk.first) / static_cast<size_t>(g_SitesLevel));
    int32_t slot = chunk.second * kChunkSlots + inChunk;
    m_SlotFlags[static_cast<size_t>(slot)] = 0;
    m_FreeSlots.push_back(slot);
}

void TCallFramePool::noteStoredTrace(const JVMPI_CallTrace& trace) {
    if (isBroken(trace)) ++m_BrokenTraces;
}

void TCallFramePool::noteReleasedTrace(const JVMPI_CallTrace& trace) {
    if (isBroken(trace)) --m_BrokenTraces;
}

void TCallFramePool::startOver() {
    m_Chunks.clear();
    m_ChunksByAddress.clear();
    m_FreeSlots.clear();
    m_SlotFlags.clear();
    m_SlotFlags.shrink_to_fit();
    m_NextSlot = 0;
    m_BrokenTraces = 0;
}
