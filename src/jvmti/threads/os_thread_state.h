// Whether an OS thread of this process is on a CPU or queued for one at
// this moment, as the kernel says in /proc/self/task/<tid>/stat ('R'):
// JVMTI calls a thread blocked in a native wait (accept, epoll_wait, a
// socket read) runnable all the same. About 8 us a call (open, read,
// close), so asked only of threads in native code whose CPU time moved.
#ifndef QUARNEL_JVMTI_THREADS_OS_THREAD_STATE_H
#define QUARNEL_JVMTI_THREADS_OS_THREAD_STATE_H

#include <sys/types.h>
#include <time.h>

#include <cstdint>

// The id of the calling OS thread.
pid_t currentOsThreadId();

// True when the thread is running or runnable, and when its state cannot be
// read (no /proc): a thread is then taken for what JVMTI says.
bool osThreadRunning(pid_t tid);

// True when the thread whose CPU clock this is runs on a CPU at this very
// moment, not queued for one nor blocked: the kernel brings a running
// thread's CPU time up to date on each read, so two reads in a row differ;
// a thread off the CPU reads the same twice. About 1.5 us.
bool onCpuNow(clockid_t threadCpuClock);

// A thread's CPU time in nanoseconds, from its CPU clock; -1 when the clock
// cannot be read.
int64_t cpuClockNanos(clockid_t threadCpuClock);

// The state letter of a stat line ("pid (comm) S ..."), 0 when it has none.
// The name may hold spaces and parentheses: the state follows the last ')'.
char statLineState(const char* line);

#endif
