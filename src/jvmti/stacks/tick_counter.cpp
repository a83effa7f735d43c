#include "jvmti/stacks/tick_counter.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "jvmti/stacks/walk_signal.h"

namespace {
// Descriptors above this are not used for counters (the thread gets a timer).
constexpr int kMaxCounterFds = 1 << 16;

// Nor those in the upper half of the process's limit: they are the
// program's, which must not run out of descriptors for its threads' ticks.
bool leavesProgramEnough(int fd) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    return limit.rlim_cur == RLIM_INFINITY || static_cast<rlim_t>(fd) < limit.rlim_cur / 2;
}

// The value of each open counter, plus one; 0 for none. Written before the
// counter starts and cleared before it is closed.
std::atomic<uint64_t> g_FdValues[kMaxCounterFds];

// On unless QUARNEL_TICK_COUNTERS=0: a CPU-clock timer is looked at only on
// the kernel's clock tick, and on a busy machine a thread that runs in short
// bursts may go seconds without one of its signals (one signal for 840 ms of
// CPU, seen here), where a counter ticks after each millisecond.
bool wantedByEnvironment() {
    const char* setting = std::getenv("QUARNEL_TICK_COUNTERS");
    return !setting || std::strcmp(setting, "0") != 0;
}

std::atomic<bool> g_Wanted{wantedByEnvironment()};

// Counting in the kernel too needs more rights than the user's own threads
// give; without them the counter leaves kernel time out. Learnt once.
enum class EKernelTime { Unknown, Counted, Excluded, Refused };
std::atomic<EKernelTime> g_KernelTime{EKernelTime::Unknown};

// Not allowed or not there: no thread will get a counter. Descriptors or
// memory used up, or a thread that ended meanwhile, say nothing of the next.
bool refusedForGood(int error) {
    return error == EACCES || error == EPERM || error == ENOSYS || error == ENOENT || error == EINVAL ||
           error == EOPNOTSUPP;
}

int openWith(pid_t tid, long periodNs, bool excludeKernel) {
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_SOFTWARE;
    attr.config = PERF_COUNT_SW_TASK_CLOCK;
    attr.sample_period = static_cast<uint64_t>(periodNs);
    attr.wakeup_events = 1;
    attr.disabled = 1;
    attr.exclude_hv = 1;
    attr.exclude_kernel = excludeKernel ? 1 : 0;
    return static_cast<int>(syscall(SYS_perf_event_open, &attr, tid, -1, -1, PERF_FLAG_FD_CLOEXEC));
}

int openCounter(pid_t tid, long periodNs) {
    EKernelTime known = g_KernelTime.load(std::memory_order_relaxed);
    if (known == EKernelTime::Refused) return -1;
    if (known != EKernelTime::Excluded) {
        int fd = openWith(tid, periodNs, false);
        if (fd >= 0 || known == EKernelTime::Counted) {
            g_KernelTime.store(EKernelTime::Counted, std::memory_order_relaxed);
            return fd;
        }
    }
    int fd = openWith(tid, periodNs, true);
    if (fd >= 0)
        g_KernelTime.store(EKernelTime::Excluded, std::memory_order_relaxed);
    else if (refusedForGood(errno))
        g_KernelTime.store(EKernelTime::Refused, std::memory_order_relaxed);
    return fd;
}

// Each overflow sends the walk signal to the thread `tid` alone.
bool signalThreadOnOverflow(int fd, pid_t tid) {
    f_owner_ex owner{F_OWNER_TID, tid};
    int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETSIG, walkSignal()) == 0 && fcntl(fd, F_SETOWN_EX, &owner) == 0 &&
           fcntl(fd, F_SETFL, flags | O_ASYNC) == 0;
}
}  // namespace

int openTickCounter(pid_t tid, long periodNs, uint64_t value) {
    if (!g_Wanted.load(std::memory_order_relaxed) || tid <= 0) return -1;
    int fd = openCounter(tid, periodNs);
    if (fd < 0) return -1;
    if (fd >= kMaxCounterFds || !leavesProgramEnough(fd) || !signalThreadOnOverflow(fd, tid)) {
        close(fd);
        return -1;
    }
    g_FdValues[fd].store(value + 1, std::memory_order_release);
    if (ioctl(fd, PERF_EVENT_IOC_ENABLE, 0) != 0) {
        closeTickCounter(fd);
        return -1;
    }
    return fd;
}

void closeTickCounter(int fd) {
    if (fd < 0 || fd >= kMaxCounterFds) return;
    g_FdValues[fd].store(0, std::memory_order_release);
    close(fd);
}

bool counterTickValue(const siginfo_t* info, uint64_t* value) {
    if (!info || (info->si_code != POLL_IN && info->si_code != POLL_HUP)) return false;
    int fd = info->si_fd;
    if (fd < 0 || fd >= kMaxCounterFds) return false;
    uint64_t stored = g_FdValues[fd].load(std::memory_order_acquire);
    if (stored == 0) return false;
    *value = stored - 1;
    return true;
}

void useTickCounters(bool on) {
    g_Wanted.store(on, std::memory_order_relaxed);
}
