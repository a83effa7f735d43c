// Threads that ran before the host was loaded: their OS identity, asked of
// each by a signal, and their env, found from the JavaThread address.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "jvmti/host_state.h"
#include "jvmti/stacks/signal_request.h"
#include "jvmti/threads/os_thread_state.h"
#include "jvmti/threads/thread_adoption.h"
#include "jvmti/threads/thread_identity.h"

namespace {
// A VM whose GetEnv gives each thread marked as a Java thread an env of its own.
thread_local JNIEnv* t_FakeEnv = nullptr;

jint JNICALL fakeGetEnv(JavaVM*, void** env, jint) {
    *env = t_FakeEnv;
    return t_FakeEnv ? JNI_OK : JNI_EDETACHED;
}
const JNIInvokeInterface_ kFakeFunctions = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, fakeGetEnv, nullptr};
JavaVM g_FakeVm{&kFakeFunctions};

struct TBlockedThreads {
    std::mutex lock;
    std::condition_variable changed;
    int ready = 0;
    bool release = false;
};

struct TStarted {
    pid_t tid = 0;
    JNIEnv* env = nullptr;
};

TEST(ThreadIdentity, EachJavaThreadTellsItsIdAndEnvAndNoOtherAnswers) {
    ASSERT_TRUE(installSignalHandler());
    g_RealVm = &g_FakeVm;
    TBlockedThreads blocked;
    constexpr int kThreads = 4;  // the last is no Java thread
    std::vector<TStarted> started(kThreads);
    std::vector<JNIEnv> envs(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            if (i < kThreads - 1) t_FakeEnv = &envs[i];
            std::unique_lock<std::mutex> hold(blocked.lock);
            started[i] = TStarted{currentOsThreadId(), t_FakeEnv};
            ++blocked.ready;
            blocked.changed.notify_all();
            // Blocked in a wait, as most threads of a server are.
            blocked.changed.wait(hold, [&] { return blocked.release; });
        });
    }
    {
        std::unique_lock<std::mutex> hold(blocked.lock);
        blocked.changed.wait(hold, [&] { return blocked.ready == kThreads; });
    }
    std::vector<TOsIdentity> identities = identifyRunningThreads();
    {
        std::lock_guard<std::mutex> hold(blocked.lock);
        blocked.release = true;
    }
    blocked.changed.notify_all();
    for (std::thread& thread : threads) thread.join();
    g_RealVm = nullptr;

    for (int i = 0; i < kThreads - 1; ++i) {
        auto found = std::find_if(identities.begin(), identities.end(),
                                  [&](const TOsIdentity& identity) { return identity.env == started[i].env; });
        ASSERT_NE(found, identities.end()) << "thread " << i;
        EXPECT_EQ(found->tid, started[i].tid);
    }
    for (const TOsIdentity& identity : identities) EXPECT_NE(identity.tid, started[kThreads - 1].tid);
    // One round a process: a second asks no one.
    EXPECT_TRUE(identifyRunningThreads().empty());
}

TEST(ThreadIdentity, AThreadsCpuClockFromItsIdIsTheOneGlibcGives) {
    clockid_t own{};
    ASSERT_EQ(pthread_getcpuclockid(pthread_self(), &own), 0);
    EXPECT_EQ(cpuClockOfThread(currentOsThreadId()), own);
}

TEST(ThreadAdoption, TheEnvLiesAtTheDistanceTheAttachingThreadMeasured) {
    alignas(16) char javaThread[4096];
    auto address = static_cast<jlong>(reinterpret_cast<intptr_t>(javaThread));
    auto* ownEnv = reinterpret_cast<JNIEnv*>(javaThread + 512);
    jlong distance = envDistance(ownEnv, address);
    EXPECT_EQ(distance, 512);
    EXPECT_EQ(envOfThread(address, distance), ownEnv);
    // A thread that ended (eetop 0), and a JVM whose env is not near its thread.
    EXPECT_EQ(envOfThread(0, distance), nullptr);
    EXPECT_EQ(envDistance(ownEnv, 0), 0);
    EXPECT_EQ(envDistance(ownEnv, address + 4096), 0);
    EXPECT_EQ(envDistance(ownEnv, address - (jlong{1} << 20)), 0);
    EXPECT_EQ(envOfThread(address, 0), nullptr);
}
}  // namespace
