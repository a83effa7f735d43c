// Wall-clock milliseconds, in the agent's 32-bit form and a 64-bit one.
#ifndef QUARNEL_BASE_TICK_COUNT_H
#define QUARNEL_BASE_TICK_COUNT_H

#include <cstdint>

// The low 32 bits of seconds * 1000 + microseconds / 1000, read as signed.
int32_t tickCountOf(int64_t seconds, int64_t microseconds);

// Milliseconds since 1970, low 32 bits, signed: wraps every 49.7 days.
int32_t GetTickCount();

// Milliseconds since 1970 that do not wrap: object birth times and ages.
int64_t GetTickCount64();

#endif
