// One sample per millisecond of CPU: what a thread's ticks owe and the walk
// they are charged to, the sampler's steady schedule, and the signal the
// walks use.
#include <gtest/gtest.h>
#include <signal.h>

#include <vector>

#include "jvmti/sampler_schedule.h"
#include "jvmti/stacks/owed_walk.h"
#include "jvmti/stacks/walk_signal.h"

namespace {
constexpr jint kNone = -1000;

std::vector<JVMPI_CallFrame> walkOf(std::initializer_list<jint> lines) {
    std::vector<JVMPI_CallFrame> frames;
    for (jint line : lines) frames.push_back(JVMPI_CallFrame{line, reinterpret_cast<jmethodID>(0x100 + line)});
    return frames;
}

// The lines of the frames each sample gets, until nothing is owed.
std::vector<std::vector<jint>> drain(TOwedWalk& owed, jint depth) {
    std::vector<std::vector<jint>> samples;
    JVMPI_CallFrame out[8];
    for (jint count; (count = owed.give(out, depth, kNone)) != kNone;) {
        std::vector<jint> lines;
        for (jint i = 0; i < count; ++i) lines.push_back(out[i].lineno);
        if (count < 0) lines.push_back(count);
        samples.push_back(lines);
    }
    return samples;
}
}  // namespace

TEST(OwedWalk, EachOwedMillisecondIsOneSampleOfTheLatestWalk) {
    TOwedWalk owed;
    JVMPI_CallFrame out[4];
    EXPECT_EQ(owed.give(out, 4, kNone), kNone);  // nothing held, nothing owed
    owed.owe(3);
    EXPECT_EQ(owed.give(out, 4, kNone), kNone);  // owed, but no walk yet: nothing is taken
    std::vector<JVMPI_CallFrame> first = walkOf({7, 8, 9});
    owed.replace(first.data(), 3);
    // What was owed before the walk came goes to it; a later walk takes over
    // what is left.
    EXPECT_EQ(drain(owed, 4), (std::vector<std::vector<jint>>{{7, 8, 9}, {7, 8, 9}, {7, 8, 9}}));
    owed.owe(1);
    std::vector<JVMPI_CallFrame> second = walkOf({1, 2});
    owed.replace(second.data(), 2);
    owed.owe(1);
    EXPECT_EQ(drain(owed, 1), (std::vector<std::vector<jint>>{{1}, {1}}));  // cut to the depth asked
    EXPECT_FALSE(owed.owes());
}

TEST(OwedWalk, AFailedWalkIsGivenAsItsCodeAndTheBacklogIsBounded) {
    TOwedWalk owed;
    owed.owe(2);
    owed.replace(nullptr, -5);
    EXPECT_EQ(drain(owed, 4), (std::vector<std::vector<jint>>{{-5}, {-5}}));
    owed.owe(kMostOwedMs);
    owed.owe(25);
    EXPECT_EQ(owed.forgotten(), 25u);
    EXPECT_EQ(drain(owed, 4).size(), static_cast<size_t>(kMostOwedMs));
}

TEST(SamplerSchedule, CyclesKeepAOneMillisecondPeriodAndCatchUpOnlyALittle) {
    constexpr int64_t kMs = 1'000'000;
    struct TCase {
        const char* what;
        int64_t now, previous, period, next;
    };
    const TCase cases[] = {
        {"the first cycle", 5 * kMs, 0, kMs, 6 * kMs},
        {"a short cycle: the period stays", 10 * kMs + kMs / 3, 10 * kMs, kMs, 11 * kMs},
        {"a late cycle: the next one is due at once", 13 * kMs, 11 * kMs, kMs, 12 * kMs},
        {"far behind: the schedule starts anew", 100 * kMs, 11 * kMs, kMs, 101 * kMs},
        {"a pause of 200 ms, then 1 ms again", 300 * kMs, 500 * kMs, kMs, 301 * kMs},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(nextCycleDeadline(c.now, c.previous, c.period), c.next) << c.what;
}

TEST(WalkSignal, IsARealTimeSignalOfItsOwnAndNotNiosOrSigprof) {
    int signal = walkSignal();
    ASSERT_NE(signal, 0);
    EXPECT_NE(signal, SIGPROF);
    EXPECT_GE(signal, SIGRTMIN);
    EXPECT_LT(signal, SIGRTMAX - 2);  // SIGRTMAX - 2 is the JDK's NIO's
    EXPECT_EQ(walkSignal(), signal);   // chosen once
}
