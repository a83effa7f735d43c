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

// Two reads of a running thread's CPU clock differ, of a blocked one's never.
// On a loaded machine the spinner may be queued for a while: once is enough,
// within two seconds of looking; the reader is looked at as often.
TEST(OsThreadState, OnlyARunningThreadIsOnACpuNow) {
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    std::atomic<bool> reading{false}, stop{false};
    std::thread blocked([&] {
        reading = true;
        char byte;
        (void)read(fds[0], &byte, 1);
    });
    std::thread spinning([&] {
        while (!stop) {
        }
    });
    while (!reading) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    clockid_t reader = cpuClockOf(blocked), spinner = cpuClockOf(spinning);
    int readerOn = 0, spinnerOn = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int i = 0; i < 200 || (spinnerOn == 0 && std::chrono::steady_clock::now() < deadline); ++i) {
        readerOn += onCpuNow(reader);
        spinnerOn += onCpuNow(spinner);
    }
    EXPECT_EQ(0, readerOn);
    EXPECT_GT(spinnerOn, 0);
    stop = true;
    ASSERT_EQ(1, write(fds[1], "x", 1));
    blocked.join();
    spinning.join();
    close(fds[0]);
    close(fds[1]);
}

TEST(OsThreadState, ABlockedReadIsNotRunningAndASpinIs) {
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    std::atomic<pid_t> reader{0}, spinner{0};
    std::atomic<bool> stop{false};
    std::thread blocked([&] {
        reader = currentOsThreadId();
        char byte;
        (void)read(fds[0], &byte, 1);
    });
    std::thread spinning([&] {
        spinner = currentOsThreadId();
        while (!stop) {
        }
    });
    while (!reader || !spinner) std::this_thread::yield();
    // The reader is blocked within a few milliseconds; the spinner is always running or queued.
    bool readerBlocked = false;
    for (int i = 0; i < 200 && !readerBlocked; ++i) {
        readerBlocked = !osThreadRunning(reader);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(readerBlocked);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(osThreadRunning(spinner));
    stop = true;
    ASSERT_EQ(1, write(fds[1], "x", 1));
    blocked.join();
    spinning.join();
    close(fds[0]);
    close(fds[1]);
    // A thread that has gone: no state to read, taken for what JVMTI says.
    EXPECT_TRUE(osThreadRunning(reader));
}
