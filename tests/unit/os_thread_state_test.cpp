// The kernel's view of a thread: on a CPU, or blocked in a system call that
// JVMTI would call runnable.
#include "jvmti/threads/os_thread_state.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(OsThreadState, StateFollowsTheLastParenthesisOfTheName) {
    EXPECT_EQ('S', statLineState("123 (java) S 1 2 3"));
    EXPECT_EQ('R', statLineState("123 (a) b (c)) R 1 2 3"));
    EXPECT_EQ('D', statLineState("7 (http nio) D 0"));
    EXPECT_EQ(0, statLineState("123 (cut"));
    EXPECT_EQ(0, statLineState("123 (java)"));
    EXPECT_EQ(0, statLineState(""));
}

clockid_t cpuClockOf(std::thread& thread) {
    clockid_t clock{};
    EXPECT_EQ(0, pthread_getcpuclockid(thread.native_handle(), &clock));
    return clock;
}

// Two threads side by side: one blocked in a read of an empty pipe, one
// spinning, until the pair is destroyed.
class TReaderAndSpinner {
public:
    TReaderAndSpinner() {
        EXPECT_EQ(0, pipe(m_Fds));
        m_Blocked = std::thread([this] {
            m_Reader = currentOsThreadId();
            char byte;
            (void)read(m_Fds[0], &byte, 1);
        });
        m_Spinning = std::thread([this] {
            m_Spinner = currentOsThreadId();
            while (!m_Stop) {
            }
        });
        while (!m_Reader || !m_Spinner) std::this_thread::yield();
    }
    ~TReaderAndSpinner() {
        m_Stop = true;
        EXPECT_EQ(1, write(m_Fds[1], "x", 1));
        m_Blocked.join();
        m_Spinning.join();
        close(m_Fds[0]);
        close(m_Fds[1]);
    }
    pid_t reader() const { return m_Reader; }
    pid_t spinner() const { return m_Spinner; }
    clockid_t readerClock() { return cpuClockOf(m_Blocked); }
    clockid_t spinnerClock() { return cpuClockOf(m_Spinning); }

private:
    int m_Fds[2]{};
    std::atomic<pid_t> m_Reader{0}, m_Spinner{0};
    std::atomic<bool> m_Stop{false};
    std::thread m_Blocked, m_Spinning;
};

// Two reads of a running thread's CPU clock differ, of a blocked one's never.
// On a loaded machine the spinner may be queued for a while: once is enough,
// within two seconds of looking; the reader is looked at as often.
TEST(OsThreadState, OnlyARunningThreadIsOnACpuNow) {
    TReaderAndSpinner threads;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    clockid_t reader = threads.readerClock(), spinner = threads.spinnerClock();
    int readerOn = 0, spinnerOn = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int i = 0; i < 200 || (spinnerOn == 0 && std::chrono::steady_clock::now() < deadline); ++i) {
        readerOn += onCpuNow(reader);
        spinnerOn += onCpuNow(spinner);
    }
    EXPECT_EQ(0, readerOn);
    EXPECT_GT(spinnerOn, 0);
}

TEST(OsThreadState, ABlockedReadIsNotRunningAndASpinIs) {
    pid_t gone = 0;
    {
        TReaderAndSpinner threads;
        gone = threads.reader();
        // The reader is blocked within a few milliseconds; the spinner is always running or queued.
        bool readerBlocked = false;
        for (int i = 0; i < 200 && !readerBlocked; ++i) {
            readerBlocked = !osThreadRunning(threads.reader());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(readerBlocked);
        for (int i = 0; i < 20; ++i) EXPECT_TRUE(osThreadRunning(threads.spinner()));
    }
    // A thread that has gone: no state to read, taken for what JVMTI says.
    EXPECT_TRUE(osThreadRunning(gone));
}
