// CPU ticks on real threads, with a walker that records which thread ran
// it, from the task clock's counter and from a timer alike: a spinning
// thread walks itself on its own ticks and at most once per walk taken, a
// thread that uses no CPU is never walked, and a cell given up walks
// nothing more, while its next owner's ticks work. A counter ticks after
// each millisecond of CPU time, not only on the kernel's clock tick.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "jvmti/stacks/cpu_ticks.h"
#include "jvmti/stacks/tick_counter.h"
#include "jvmti/stacks/walk_signal.h"

namespace {
JNIEnv* const kEnv = reinterpret_cast<JNIEnv*>(0x40);
std::atomic<int> g_TickWalks{0};

pid_t currentTid() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

void recordingWalker(JVMPI_CallTrace* trace, jint depth, void*, const TStackBounds&) {
    g_TickWalks.fetch_add(1);
    jint count = depth < 2 ? depth : 2;
    for (jint i = 0; i < count; ++i)
        trace->frames[i] = JVMPI_CallFrame{currentTid(), reinterpret_cast<jmethodID>(trace->env_id)};
    trace->num_frames = count;
}

// A thread that spins, or sleeps on a condition, until it is let go.
class TWorker {
public:
    explicit TWorker(bool spin) : m_Thread([this, spin] { run(spin); }) {
        while (m_Tid.load() == 0) std::this_thread::yield();
    }
    ~TWorker() {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop.store(true);
        }
        m_Wake.notify_all();
        m_Thread.join();
    }
    TTickCell* arm() {
        clockid_t clock{};
        if (pthread_getcpuclockid(m_Thread.native_handle(), &clock) != 0) return nullptr;
        return armCpuTicks(m_Tid.load(), m_Thread.native_handle(), clock, kEnv);
    }
    pid_t tid() const { return m_Tid.load(); }
    int64_t cpuNanos() {
        clockid_t clock{};
        timespec used{};
        if (pthread_getcpuclockid(m_Thread.native_handle(), &clock) != 0 || clock_gettime(clock, &used) != 0)
            return -1;
        return static_cast<int64_t>(used.tv_sec) * 1'000'000'000 + used.tv_nsec;
    }

private:
    void run(bool spin) {
        m_Tid.store(currentTid());
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (!spin) {
            m_Wake.wait(lock, [this] { return m_Stop.load(); });
            return;
        }
        lock.unlock();
        while (!m_Stop.load()) {
        }
    }

    std::atomic<pid_t> m_Tid{0};
    std::atomic<bool> m_Stop{false};
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::thread m_Thread;
};

bool awaitPending(TTickCell* cell, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!tickWalkPending(cell)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The parameter: ticks from counters where the kernel gives them (asked
// for), or from timers only (the default).
class CpuTicksTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        useTickCounters(GetParam());
        ASSERT_TRUE(installSignalWalker(recordingWalker));
    }
    void TearDown() override { useTickCounters(false); }
    JVMPI_CallFrame frames[4]{};
};

// Counters asked for, as QUARNEL_TICK_COUNTERS=1 does.
class CpuTickCounters : public ::testing::Test {
protected:
    void SetUp() override {
        useTickCounters(true);
        ASSERT_TRUE(installSignalWalker(recordingWalker));
    }
    void TearDown() override { useTickCounters(false); }
};

TEST_P(CpuTicksTest, ASpinningThreadWalksItselfOncePerWalkTaken) {
    TWorker spinner(true);
    TTickCell* cell = spinner.arm();
    ASSERT_NE(cell, nullptr);
    if (!GetParam()) {
        EXPECT_FALSE(ticksFromCounter(cell));
    }
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(awaitPending(cell, std::chrono::seconds(5)));
        // Full: the ticks of the next 20 ms of spinning walk nothing.
        int walks = g_TickWalks.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(g_TickWalks.load(), walks);
        ASSERT_EQ(takeTickWalk(cell, frames, 4), 2);
        EXPECT_EQ(frames[0].lineno, spinner.tid());
        EXPECT_EQ(frames[1].method_id, reinterpret_cast<jmethodID>(kEnv));
        EXPECT_FALSE(tickWalkPending(cell));
        EXPECT_EQ(takeTickWalk(cell, frames, 4), kNoSignalWalk);
    }
    disarmCpuTicks(cell);
}

TEST_P(CpuTicksTest, AThreadThatUsesNoCpuIsNeverWalked) {
    TWorker sleeper(false);
    TTickCell* cell = sleeper.arm();
    ASSERT_NE(cell, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(tickWalkPending(cell));
    disarmCpuTicks(cell);
}

TEST_P(CpuTicksTest, AGivenUpCellWalksNothingAndServesItsNextOwner) {
    TWorker first(true);
    TTickCell* cell = first.arm();
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(awaitPending(cell, std::chrono::seconds(5)));
    disarmCpuTicks(cell);
    EXPECT_FALSE(tickWalkPending(cell));  // a pending walk goes with the cell
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(tickWalkPending(cell));
    TWorker second(true);
    TTickCell* reused = second.arm();
    ASSERT_EQ(reused, cell);  // the freed cell is the next one handed out
    ASSERT_TRUE(awaitPending(reused, std::chrono::seconds(5)));
    ASSERT_EQ(takeTickWalk(reused, frames, 4), 2);
    EXPECT_EQ(frames[0].lineno, second.tid());
    disarmCpuTicks(reused);
}

TEST_P(CpuTicksTest, KeepsToTheDepthAskedFor) {
    TWorker spinner(true);
    TTickCell* cell = spinner.arm();
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(awaitPending(cell, std::chrono::seconds(5)));
    EXPECT_EQ(takeTickWalk(cell, frames, 1), 1);
    disarmCpuTicks(cell);
}
// Over 200 ms of the spinner's CPU time the counter's ticks owe about as
// many milliseconds. The owed milliseconds are counted, not the walks: a
// taker that waits for a core on a busy machine finds several ticks' worth
// behind one walk.
TEST_F(CpuTickCounters, TickAfterEachMillisecondOfCpuTime) {
    JVMPI_CallFrame frames[4]{};
    TWorker spinner(true);
    TTickCell* cell = spinner.arm();
    ASSERT_NE(cell, nullptr);
    if (!ticksFromCounter(cell)) {
        disarmCpuTicks(cell);
        GTEST_SKIP() << "the kernel gives no task-clock counter here";
    }
    int64_t start = spinner.cpuNanos();
    takeOwedMilliseconds(cell);
    int taken = 0;
    int64_t owed = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (spinner.cpuNanos() - start < 200'000'000 && std::chrono::steady_clock::now() < deadline) {
        if (takeTickWalk(cell, frames, 4) == 2) ++taken;
        owed += takeOwedMilliseconds(cell);
        std::this_thread::yield();
    }
    int64_t cpuMs = (spinner.cpuNanos() - start) / 1'000'000;
    disarmCpuTicks(cell);
    owed += takeOwedMilliseconds(cell);
    EXPECT_GT(taken, 0);
    EXPECT_GE(owed * 2, cpuMs) << owed << " ms owed by " << taken << " walks over " << cpuMs << " ms of CPU time";
}

// A counter's descriptor stays in the lower half of the process's limit, so
// the program's own files never meet the ticks' limit: past it, a timer.
TEST_F(CpuTickCounters, LeaveTheUpperHalfOfTheDescriptorLimitToTheProgram) {
    TWorker spinner(true);
    TTickCell* cell = spinner.arm();
    ASSERT_NE(cell, nullptr);
    bool counters = ticksFromCounter(cell);
    disarmCpuTicks(cell);
    if (!counters) GTEST_SKIP() << "the kernel gives no task-clock counter here";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    int next = dup(0);
    ASSERT_GE(next, 0);
    close(next);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(next) * 2;  // the next descriptor is the upper half's first
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    cell = spinner.arm();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(ticksFromCounter(cell));
    EXPECT_TRUE(awaitPending(cell, std::chrono::seconds(5)));  // the timer ticks
    disarmCpuTicks(cell);
}

// A request posted while a tick's signal is still pending (the walk signal
// is held back here) is served by the tick's handler, which runs first.
TEST_P(CpuTicksTest, ARequestPostedWhileATickIsPendingIsServed) {
    std::atomic<pid_t> tid{0};
    std::atomic<bool> ticked{false}, release{false}, stop{false};
    std::thread holder([&] {
        sigset_t profiling;
        sigemptyset(&profiling);
        sigaddset(&profiling, walkSignal());
        pthread_sigmask(SIG_BLOCK, &profiling, nullptr);
        tid.store(currentTid());
        for (sigset_t pending{}; !sigismember(&pending, walkSignal());) sigpending(&pending);  // spins to a tick
        ticked.store(true);
        while (!release.load()) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the request is posted by now
        pthread_sigmask(SIG_UNBLOCK, &profiling, nullptr);
        while (!stop.load()) std::this_thread::yield();
    });
    while (tid.load() == 0) std::this_thread::yield();
    clockid_t clock{};
    ASSERT_EQ(pthread_getcpuclockid(holder.native_handle(), &clock), 0);
    TTickCell* cell = armCpuTicks(tid.load(), holder.native_handle(), clock, kEnv);
    ASSERT_NE(cell, nullptr);
    while (!ticked.load()) std::this_thread::yield();
    release.store(true);
    JVMPI_CallFrame requested[4]{};
    EXPECT_EQ(requestSignalWalk(holder.native_handle(), kEnv, requested, 4), 2);
    EXPECT_EQ(requested[0].lineno, tid.load());
    stop.store(true);
    holder.join();
    disarmCpuTicks(cell);
}

INSTANTIATE_TEST_SUITE_P(TickSources, CpuTicksTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& source) {
                             return source.param ? "CounterWhereGiven" : "TimerOnly";
                         });
}  // namespace

namespace {
void failingWalker(JVMPI_CallTrace* trace, jint, void*, const TStackBounds&) {
    trace->num_frames = -4;  // as in the VM, where the JVM's walker cannot walk
}

// Spins until the thread's own CPU clock has moved by this much.
void spinFor(int64_t nanoseconds) {
    timespec start{}, now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    do clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    while ((now.tv_sec - start.tv_sec) * 1'000'000'000 + (now.tv_nsec - start.tv_nsec) < nanoseconds);
}
}  // namespace

// Every tick says how many milliseconds of CPU it stands for (a timer's
// overruns too): what they owe adds up to the thread's CPU time.
TEST_P(CpuTicksTest, TicksOweEveryMillisecondOfCpuTime) {
    TWorker spinner(true);
    TTickCell* cell = spinner.arm();
    ASSERT_NE(cell, nullptr);
    int64_t start = spinner.cpuNanos();
    uint64_t owed = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (spinner.cpuNanos() - start < 300'000'000 && std::chrono::steady_clock::now() < deadline) {
        owed += takeOwedMilliseconds(cell);
        takeTickWalk(cell, frames, 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    disarmCpuTicks(cell);
    int64_t cpuMs = (spinner.cpuNanos() - start) / 1'000'000;
    EXPECT_GE(owed * 10, static_cast<uint64_t>(cpuMs) * 9) << owed << " ms owed for " << cpuMs << " ms of CPU";
    EXPECT_LE(owed, static_cast<uint64_t>(cpuMs) + 10) << owed << " ms owed for " << cpuMs << " ms of CPU";
}

// A tick the walker cannot make while the thread runs one of the host's
// callbacks leaves the cell empty and the walk wanted at the callback's end,
// where the thread puts its own walk in; outside a callback the failure is
// the tick's walk.
TEST_P(CpuTicksTest, AFailedTickInACallbackIsLeftToTheCallbacksEnd) {
    ASSERT_TRUE(installSignalWalker(failingWalker));
    bool wantedAtEnd = false, filled = false;
    jint outsideCount = 0;
    std::thread owner([&] {
        clockid_t clock{};
        pthread_getcpuclockid(pthread_self(), &clock);
        TTickCell* cell = armCpuTicks(currentTid(), pthread_self(), clock, kEnv);
        if (!cell) return;
        enterHostCallback(cell);
        spinFor(50'000'000);
        wantedAtEnd = leaveHostCallback(cell);
        JVMPI_CallFrame* own = wantedAtEnd ? claimOwnTickWalk(cell) : nullptr;
        if (own) {
            own[0] = JVMPI_CallFrame{77, reinterpret_cast<jmethodID>(kEnv)};
            publishOwnTickWalk(cell, 1);
        }
        filled = own != nullptr;
        JVMPI_CallFrame taken[4]{};
        if (filled) filled = takeTickWalk(cell, taken, 4) == 1 && taken[0].lineno == 77;
        spinFor(50'000'000);
        outsideCount = takeTickWalk(cell, taken, 4);
        disarmCpuTicks(cell);
    });
    owner.join();
    ASSERT_TRUE(installSignalWalker(recordingWalker));
    EXPECT_TRUE(wantedAtEnd);
    EXPECT_TRUE(filled);
    EXPECT_EQ(outsideCount, -4);
}
