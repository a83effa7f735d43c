/*
 * Banks owed milliseconds up to a cap and spends one per sample, leaving the held walk for the
 * next.
 */
#include "jvmti/stacks/owed_walk.h"

#include <algorithm>

void TOwedWalk::owe(uint32_t milliseconds) {
    // Added in 64 bits so the sum cannot wrap; 18 owed plus 5 keeps 20 and forgets 3.
    uint64_t owed = static_cast<uint64_t>(m_Owed) + milliseconds;
    if (owed > kMostOwedMs) {
        m_Forgotten += owed - kMostOwedMs;
        owed = kMostOwedMs;
    }
    m_Owed = static_cast<uint32_t>(owed);
}

void TOwedWalk::replace(const JVMPI_CallFrame* frames, jint count) {
    m_Held = true;
    m_Count = count;
    if (count > 0) m_Frames.assign(frames, frames + count);
}

jint TOwedWalk::give(JVMPI_CallFrame* out, jint depth, jint none) {
    if (m_Owed == 0 || !m_Held) return none;
    --m_Owed;
    // A failed or empty walk spends its millisecond too; an older walk's frames still in m_Frames
    // stay unread.
    if (m_Count <= 0) return m_Count;
    jint kept = std::min(m_Count, depth);
    std::copy(m_Frames.begin(), m_Frames.begin() + kept, out);
    return kept;
}
