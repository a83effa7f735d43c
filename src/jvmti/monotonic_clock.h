// Nanoseconds on the monotonic clock, and a pause, for the host's bounded waits.
#ifndef QUARNEL_JVMTI_MONOTONIC_CLOCK_H
#define QUARNEL_JVMTI_MONOTONIC_CLOCK_H

#include <time.h>

#include <cstdint>

inline int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Sleeps for less than a second.
inline void pauseNs(int64_t nanoseconds) {
    timespec length{0, static_cast<long>(nanoseconds)};
    nanosleep(&length, nullptr);
}

#endif
