// Wall-clock milliseconds since 1970, read from gettimeofday.
#include "base/tick_count.h"

#include <sys/time.h>

int32_t tickCountOf(int64_t seconds, int64_t microseconds) {
    // 32-bit arithmetic: unsigned, so the wrap is defined, then read as signed.
    uint32_t millis = static_cast<uint32_t>(seconds) * 1000u + static_cast<uint32_t>(microseconds / 1000);
    return static_cast<int32_t>(millis);
}

int32_t GetTickCount() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return tickCountOf(now.tv_sec, now.tv_usec);
}

int64_t GetTickCount64() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}
