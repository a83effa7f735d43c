/*
 * Asks the kernel about a thread through its CPU clock or its stat line, and keeps nothing between
 * calls; an unreadable clock counts as off the CPU, an unreadable state as running.
 */
#include "jvmti/threads/os_thread_state.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

pid_t currentOsThreadId() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

int64_t cpuClockNanos(clockid_t clock) {
    timespec now{};
    if (clock_gettime(clock, &now) != 0) return -1;
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool onCpuNow(clockid_t threadCpuClock) {
    int64_t first = cpuClockNanos(threadCpuClock);
    // A failed second read gives -1, which is never above `first`, so it too answers false.
    return first >= 0 && cpuClockNanos(threadCpuClock) > first;
}

char statLineState(const char* line) {
    // In "7 (a) b) S 1" the last ')' is the one before " S", so the answer is 'S'.
    const char* close = std::strrchr(line, ')');
    if (!close || close[1] != ' ' || close[2] == '\0') return 0;
    return close[2];
}

bool osThreadRunning(pid_t tid) {
    char path[48];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(tid));
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    // The state comes before the 64th byte unless the name is long; a name
    // is at most 15 characters (TASK_COMM_LEN).
    char line[128];
    ssize_t got = read(fd, line, sizeof line - 1);
    close(fd);
    if (got <= 0) return true;
    line[got] = '\0';
    char state = statLineState(line);
    return state == 0 || state == 'R';
}
