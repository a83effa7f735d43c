#include "jvmti/os_thread_state.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

pid_t currentOsThreadId() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

char statLineState(const char* line) {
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
