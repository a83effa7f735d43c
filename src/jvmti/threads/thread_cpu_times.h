// Each thread's own CPU time in the profile, for the front end. The
// sampling report's times are the sampler's readings of its own clock (one
// sample of a thread to the next); the page charges a thread's samples the
// time of the thread's own clock instead, which only the host can read.
//
// A thread's time counts from when the host registered it, or from the
// start of the profile when that came later; a thread's clock is read when
// asked for while it lives, and once more at its end, on the thread itself.
#ifndef QUARNEL_JVMTI_THREADS_THREAD_CPU_TIMES_H
#define QUARNEL_JVMTI_THREADS_THREAD_CPU_TIMES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One thread's line: its name as the agent was told it at its start, and its
// CPU nanoseconds in the profile, -1 when its clock could not be read.
struct TThreadCpuTime {
    std::string name;
    int64_t nanos = -1;
};

// The time from base to now of one clock; -1 when either is unknown (-1).
int64_t cpuTimeSince(int64_t baseNanos, int64_t nowNanos);

// The threads' lines for the front end, "Thread|<name>|<nanos>\n" each, in
// the order given. A name is written as it is, but for "\" as "\\", a line
// feed as "\n" and a carriage return as "\r", so that every thread is one
// line; a "|" in it stays, the number being the last field.
std::string threadCpuTimesText(const std::vector<TThreadCpuTime>& threads);

// The ended threads, in the order they ended, at most a bound of them: a
// program that starts threads without end must not make the host grow
// without end. The ones past the bound are counted only, and the front end,
// finding fewer lines than the report has threads of their names, pairs
// none of those.
class TEndedCpuTimes {
public:
    explicit TEndedCpuTimes(size_t bound) : m_Bound(bound) {}
    void add(TThreadCpuTime ended);
    void clear();
    const std::vector<TThreadCpuTime>& threads() const { return m_Threads; }
    uint64_t dropped() const { return m_Dropped; }

private:
    size_t m_Bound;
    std::vector<TThreadCpuTime> m_Threads;
    uint64_t m_Dropped = 0;
};

#endif
