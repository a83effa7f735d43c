/*
 * Computes CPU time differences, formats them as text lines and keeps a bounded list of ended
 * threads.
 */
#include "jvmti/threads/thread_cpu_times.h"

#include <utility>

#include "base/line_names.h"

int64_t cpuTimeSince(int64_t baseNanos, int64_t nowNanos) {
    if (baseNanos < 0 || nowNanos < 0) return -1;
    // A reading below the base gives 0, leaving -1 to mean unknown: from base 500, 800 gives 300
    // and 400 gives 0.
    return nowNanos > baseNanos ? nowNanos - baseNanos : 0;
}

std::string threadCpuTimesText(const std::vector<TThreadCpuTime>& threads) {
    std::string text;
    text.reserve(threads.size() * 40);
    for (const TThreadCpuTime& thread : threads) {
        text += "Thread|";
        appendLineName(text, thread.name);
        text += '|';
        text += std::to_string(thread.nanos);
        text += '\n';
    }
    return text;
}

void TEndedCpuTimes::add(TThreadCpuTime ended) {
    if (m_Threads.size() >= m_Bound) {
        ++m_Dropped;
        return;
    }
    m_Threads.push_back(std::move(ended));
}

void TEndedCpuTimes::clear() {
    m_Threads.clear();
    m_Dropped = 0;
}
