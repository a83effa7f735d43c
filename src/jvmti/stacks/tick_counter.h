// A thread's CPU ticks from a counter of its task clock (perf_event_open),
// where the kernel allows one, unless QUARNEL_TICK_COUNTERS=0: the counter's
// timer runs on the thread's own CPU while the thread runs, and signals it
// after each period of CPU time exactly, where a POSIX CPU-clock timer is
// only looked at on the kernel's clock tick (4 ms at 250 Hz), and, on a busy
// machine, may not signal a thread that runs in short bursts for seconds.
// Each tick is a timer interrupt of its own on the busy thread's CPU: the
// price of a sample for each millisecond of CPU (docs/performance.md).
//
// The counter's signal is the walk signal (walk_signal.h) through the
// file's async notice, directed at the thread, with si_code POLL_IN and the descriptor in si_fd; a table
// indexed by descriptor gives the handler the value that names the tick's
// cell, as a timer's si_value does.
#ifndef QUARNEL_JVMTI_STACKS_TICK_COUNTER_H
#define QUARNEL_JVMTI_STACKS_TICK_COUNTER_H

#include <signal.h>
#include <sys/types.h>

#include <cstdint>

// Opens and starts a counter that sends the walk signal to thread `tid`
// after every `periodNs` of its CPU time, its signals naming `value`. The descriptor,
// or -1 when the kernel gives none (perf events not allowed, switched off)
// or the descriptor would be in the upper half of the process's limit: the
// caller then uses a timer.
int openTickCounter(pid_t tid, long periodNs, uint64_t value);

// Stops the counter; a signal of it still on its way names nothing.
void closeTickCounter(int fd);

// The value of the counter that sent this signal; false when the signal is
// not a counter's, or its counter is closed. Async-signal-safe.
bool counterTickValue(const siginfo_t* info, uint64_t* value);

// Counters unless QUARNEL_TICK_COUNTERS=0 in the environment; tests switch
// them here.
void useTickCounters(bool on);

#endif
