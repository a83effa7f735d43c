// The call-frame pool's slots and its growth. Everything here runs with
// g_CSInstances held.
#include "heap/call_frame_pool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "heap/instance_table.h"
#include "heap/trace_depth.h"

namespace {
constexpr size_t kGrowthSlots = 10000;

// A record whose trace claims frames but whose first frame names no method
// means the table's traces are corrupt; growing would spread the damage.
void checkStoredTraces() QUARNEL_REQUIRES(g_CSInstances) {
    for (const auto& entry : g_Instances) {
        const JVMPI_CallTrace& trace = entry.second.m_Trace;
        if (trace.frames && trace.num_frames != 0 && !trace.frames[0].method_id) {
            std::printf("dump: %d\n", static_cast<int>(g_Instances.size()));
            std::fflush(stdout);
            std::exit(1);
        }
    }
}

// Points every stored trace at the same frame index of the moved array.
void reaimStoredTraces(uintptr_t oldBase, JVMPI_CallFrame* newBase) QUARNEL_REQUIRES(g_CSInstances) {
    for (auto& entry : g_Instances) {
        JVMPI_CallTrace& trace = entry.second.m_Trace;
        if (!trace.frames) continue;
        uintptr_t offset = reinterpret_cast<uintptr_t>(trace.frames) - oldBase;
        trace.frames = newBase + offset / sizeof(JVMPI_CallFrame);
    }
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
    return m_Frames.data() + static_cast<size_t>(slot) * static_cast<size_t>(g_SitesLevel);
}

void TCallFramePool::growCallFramePool() {
    checkStoredTraces();
    uintptr_t oldBase = reinterpret_cast<uintptr_t>(m_Frames.data());
    // Each step adds half the pool (at least kGrowthSlots): the check above
    // and a move walk every live record, under the lock every allocating
    // thread needs, so steps of a fixed size would make a program with a
    // million live objects walk them once per 10,000 new ones.
    size_t added = std::max(kGrowthSlots, slotCount() / 2);
    m_Frames.resize(m_Frames.size() + added * static_cast<size_t>(g_SitesLevel), JVMPI_CallFrame{});
    m_SlotFlags.resize(m_SlotFlags.size() + added, 0);
    if (reinterpret_cast<uintptr_t>(m_Frames.data()) != oldBase) reaimStoredTraces(oldBase, m_Frames.data());
}

void TCallFramePool::freeCallFrame(JVMPI_CallFrame* frame) {
    size_t index = static_cast<size_t>(frame - m_Frames.data());
    int32_t slot = static_cast<int32_t>(index / static_cast<size_t>(g_SitesLevel));
    m_SlotFlags[static_cast<size_t>(slot)] = 0;
    m_FreeSlots.push_back(slot);
}

void TCallFramePool::startOver() {
    m_Frames.clear();
    m_Frames.shrink_to_fit();
    m_FreeSlots.clear();
    m_SlotFlags.clear();
    m_NextSlot = 0;
}
