// The tick counts: their 32-bit wrap and their agreement with the wall clock.
#include "base/tick_count.h"

#include <gtest/gtest.h>
#include <sys/time.h>

TEST(TickCount, ThirtyTwoBitArithmetic) {
    EXPECT_EQ(tickCountOf(1, 999), 1000);
    EXPECT_EQ(tickCountOf(0, 0), 0);
    EXPECT_EQ(tickCountOf(0, 999999), 999);
    // 2^31 ms: bit 31 of the low 32 bits set, so the result is negative.
    EXPECT_EQ(tickCountOf(2147483, 648000), INT32_MIN);
    // A time of 2026: 1798000000 s gives the low 32 bits of 1798000000000 ms.
    EXPECT_EQ(tickCountOf(1798000000, 123456), static_cast<int32_t>(static_cast<uint32_t>(1798000000123ull)));
    EXPECT_LT(tickCountOf(1798000000, 0), 0);
}

TEST(TickCount, ClocksAgreeWithTheWallClock) {
    timeval now{};
    gettimeofday(&now, nullptr);
    int64_t expected = int64_t{now.tv_sec} * 1000 + now.tv_usec / 1000;
    int64_t wide = GetTickCount64();
    EXPECT_GE(wide, expected);
    EXPECT_LT(wide - expected, 5000);
    // The 32-bit clock is the low half of the wide one.
    int32_t narrow = GetTickCount();
    EXPECT_LT(static_cast<uint32_t>(narrow) - static_cast<uint32_t>(wide), 5000u);
}
