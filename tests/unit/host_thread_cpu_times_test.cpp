// Each thread's own CPU time as the host gives it to the front end: the
// lines' text, the bound on the ended threads, and the thread table on real
// threads that spin known CPU times (a simulated JNIEnv each, for the
// table's references): live threads by env, their clocks read when asked,
// counted from their registration; ended ones in the order they ended, read
// on the thread at its end; a fresh profile counting from then.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jvmti/threads/thread_cpu_times.h"
#include "jvmti/threads/thread_table.h"
#include "sim_jvm.h"

namespace {
int64_t ownCpuNanos() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void spinCpu(int64_t nanos) {
    int64_t until = ownCpuNanos() + nanos;
    volatile uint64_t sink = 0;
    while (ownCpuNanos() < until) sink = sink + 1;
}

constexpr int64_t kMs = 1'000'000;
// The reads and the locks between a worker's own clock and the table's.
constexpr int64_t kSlack = 3 * kMs;

// A thread of its own env that spins before it is registered (not counted),
// is registered and named, spins again and then waits to be told to end,
// which it does as the host's ThreadEnd does: its time first, then its entry.
class TWorker {
public:
    TWorker(sim::SimJvm& vm, std::string name, int64_t before, int64_t counted, bool named = true)
        : m_Env(vm.newThread(name)), m_Name(std::move(name)) {
        m_Thread = std::thread([=] { run(before, counted, named); });
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_Spun; });
    }
    ~TWorker() {
        end();
        m_Thread.join();
    }
    void end() {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Ending) return;
            m_Ending = true;
        }
        m_Changed.notify_all();
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_Ended; });
    }
    // Spins on its own thread for this long more, and waits again.
    void spin(int64_t nanos) { onWorker([nanos] { spinCpu(nanos); }); }
    JNIEnv* env() const { return m_Env; }
    const std::string& name() const { return m_Name; }
    // Its CPU time since its registration, as its own clock tells it.
    int64_t counted() const { return m_Counted.load(); }

private:
    void run(int64_t before, int64_t counted, bool named) {
        spinCpu(before);
        int64_t start = ownCpuNanos();
        addThreadEntry(m_Env, reinterpret_cast<jthread>(m_Env));
        if (named) noteThreadName(m_Env, m_Name);
        spinCpu(counted);
        m_Counted.store(ownCpuNanos() - start);
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Spun = true;
        m_Changed.notify_all();
        for (;;) {
            m_Changed.wait(lock, [this] { return m_Ending || m_Task; });
            if (m_Ending) break;
            lock.unlock();
            m_Task();
            m_Counted.store(ownCpuNanos() - start);
            lock.lock();
            m_Task = nullptr;
            m_Changed.notify_all();
        }
        lock.unlock();
        endThreadCpuTime(m_Env);
        removeThreadEntry(m_Env);
        m_Counted.store(ownCpuNanos() - start);
        lock.lock();
        m_Ended = true;
        m_Changed.notify_all();
    }
    void onWorker(std::function<void()> task) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Task = std::move(task);
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return !m_Task; });
    }

    JNIEnv* m_Env;
    std::string m_Name;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::function<void()> m_Task;
    bool m_Spun = false, m_Ending = false, m_Ended = false;
    std::atomic<int64_t> m_Counted{0};
};

// The table is the process's: its lines of these workers' envs and names alone.
std::vector<TThreadCpuTime> linesOf(const std::vector<const TWorker*>& workers) {
    std::vector<TThreadCpuTime> mine;
    for (const TThreadCpuTime& line : threadCpuTimes()) {
        for (const TWorker* worker : workers)
            if (line.name == worker->name()) mine.push_back(line);
    }
    return mine;
}

void expectLines(const std::vector<const TWorker*>& expected, const std::vector<const TWorker*>& all) {
    std::vector<TThreadCpuTime> lines = linesOf(all);
    ASSERT_EQ(expected.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(expected[i]->name(), lines[i].name) << "line " << i;
        EXPECT_NEAR(expected[i]->counted(), lines[i].nanos, kSlack) << expected[i]->name();
    }
}

std::vector<const TWorker*> byEnv(std::vector<const TWorker*> workers) {
    std::sort(workers.begin(), workers.end(),
              [](const TWorker* a, const TWorker* b) { return std::less<JNIEnv*>()(a->env(), b->env()); });
    return workers;
}
}  // namespace

TEST(HostThreadCpuTimes, LinesKeepEveryThreadOnOneLine) {
    struct {
        std::string name;
        int64_t nanos;
        std::string line;
    } cases[] = {
        {"main", 1'500'000'000, "Thread|main|1500000000\n"},
        {"", 0, "Thread||0\n"},
        {"pool|1", 7, "Thread|pool|1|7\n"},
        {"two\nlines", 3, "Thread|two\\nlines|3\n"},
        {"back\\slash\r", 4, "Thread|back\\slash\\r|4\n"},
        {"C:\\new\t", 5, "Thread|C:\\\\new\\t|5\n"},
        {"\xc3\xa9t\xc3\xa9", -1, "Thread|\xc3\xa9t\xc3\xa9|-1\n"},
    };
    std::vector<TThreadCpuTime> all;
    std::string text;
    for (const auto& c : cases) {
        EXPECT_EQ(c.line, threadCpuTimesText({{c.name, c.nanos}})) << c.name;
        all.push_back({c.name, c.nanos});
        text += c.line;
    }
    EXPECT_EQ(text, threadCpuTimesText(all)) << "in the order given";
    EXPECT_EQ("", threadCpuTimesText({}));
}

TEST(HostThreadCpuTimes, TimeSinceABaseIsUnknownWithoutBothReadings) {
    EXPECT_EQ(250, cpuTimeSince(1000, 1250));
    EXPECT_EQ(0, cpuTimeSince(1000, 1000));
    EXPECT_EQ(0, cpuTimeSince(1000, 900)) << "a clock never runs back; a new base may be read after";
    EXPECT_EQ(-1, cpuTimeSince(-1, 1250));
    EXPECT_EQ(-1, cpuTimeSince(1000, -1));
}

TEST(HostThreadCpuTimes, EndedThreadsAreKeptInOrderUpToTheBound) {
    TEndedCpuTimes ended(2);
    ended.add({"first", 1});
    ended.add({"second", 2});
    ended.add({"third", 3});
    ASSERT_EQ(2u, ended.threads().size());
    EXPECT_EQ("first", ended.threads()[0].name);
    EXPECT_EQ("second", ended.threads()[1].name);
    EXPECT_EQ(1u, ended.dropped());
    ended.clear();
    EXPECT_TRUE(ended.threads().empty());
    EXPECT_EQ(0u, ended.dropped());
    ended.add({"fourth", 4});
    EXPECT_EQ("fourth", ended.threads().at(0).name);
}

TEST(HostThreadCpuTimes, LiveThreadsByEnvThenEndedInTheOrderTheyEnded) {
    sim::SimJvm& vm = sim::SimJvm::create();
    restartThreadCpuTimes();
    TWorker a(vm, "cpu-a", 20 * kMs, 30 * kMs);
    TWorker b(vm, "cpu-b", 0, 60 * kMs);
    TWorker c(vm, "cpu-c", 20 * kMs, 10 * kMs);
    TWorker unnamed(vm, "cpu-unnamed", 0, 5 * kMs, false);
    std::vector<const TWorker*> all{&a, &b, &c, &unnamed};
    // The spins before registration are not counted; a thread the agent was not told of is not listed.
    expectLines(byEnv({&a, &b, &c}), all);

    // A live thread's clock is read when asked.
    a.spin(25 * kMs);
    expectLines(byEnv({&a, &b, &c}), all);

    c.end();
    a.end();
    expectLines({&b, &c, &a}, all);
    b.spin(15 * kMs);
    b.end();
    expectLines({&c, &a, &b}, all);
}

TEST(HostThreadCpuTimes, AFreshProfileCountsFromItsStart) {
    sim::SimJvm& vm = sim::SimJvm::create();
    restartThreadCpuTimes();
    TWorker gone(vm, "fresh-gone", 0, 10 * kMs);
    TWorker live(vm, "fresh-live", 0, 40 * kMs);
    gone.end();
    std::vector<const TWorker*> all{&gone, &live};
    ASSERT_EQ(2u, linesOf(all).size());

    restartThreadCpuTimes();
    std::vector<TThreadCpuTime> lines = linesOf(all);
    ASSERT_EQ(1u, lines.size()) << "the ended thread belongs to the profile before";
    EXPECT_EQ("fresh-live", lines[0].name);
    EXPECT_LT(lines[0].nanos, kSlack);
    live.spin(20 * kMs);
    lines = linesOf(all);
    ASSERT_EQ(1u, lines.size());
    EXPECT_NEAR(20 * kMs, lines[0].nanos, kSlack);
}
