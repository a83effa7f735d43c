// The signal hand-off, with a walker that records which thread ran it: a
// walk runs on the target thread, a failed or empty walk gives the walker's count, and a
// request the target cannot answer is withdrawn, so the late signal walks
// nothing into a later request.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "jvmti/stacks/signal_request.h"
#include "jvmti/stacks/walk_signal.h"

namespace {
JNIEnv* const kFailingEnv = reinterpret_cast<JNIEnv*>(0x10);
JNIEnv* const kWalkingEnv = reinterpret_cast<JNIEnv*>(0x20);
JNIEnv* const kFramelessEnv = reinterpret_cast<JNIEnv*>(0x30);
std::atomic<int> g_Walks{0};

jint currentTid() {
    return static_cast<jint>(syscall(SYS_gettid));
}

// Three frames, each naming the env asked for and the thread that walked.
void recordingWalker(JVMPI_CallTrace* trace, jint depth, void*, const TStackBounds&) {
    g_Walks.fetch_add(1);
    if (trace->env_id == kFailingEnv || trace->env_id == kFramelessEnv) {
        trace->num_frames = trace->env_id == kFailingEnv ? -2 : 0;
        return;
    }
    jint count = depth < 3 ? depth : 3;
    for (jint i = 0; i < count; ++i)
        trace->frames[i] = JVMPI_CallFrame{currentTid(), reinterpret_cast<jmethodID>(trace->env_id)};
    trace->num_frames = count;
}

// A thread that spins until told to stop, optionally with the walk signal blocked
// until told to take it.
class TTarget {
public:
    explicit TTarget(bool blocked) : m_Thread([this, blocked] { run(blocked); }) {
        while (m_Tid.load() == 0) std::this_thread::yield();
    }
    ~TTarget() {
        m_Unblock.store(true);
        m_Stop.store(true);
        m_Thread.join();
    }
    pthread_t handle() { return m_Thread.native_handle(); }
    jint tid() const { return m_Tid.load(); }
    void unblockAndWait() {
        m_Unblock.store(true);
        while (!m_Unblocked.load()) std::this_thread::yield();
    }

private:
    void run(bool blocked) {
        sigset_t profile;
        sigemptyset(&profile);
        sigaddset(&profile, walkSignal());
        if (blocked) pthread_sigmask(SIG_BLOCK, &profile, nullptr);
        m_Tid.store(currentTid());
        while (blocked && !m_Unblock.load()) std::this_thread::yield();
        pthread_sigmask(SIG_UNBLOCK, &profile, nullptr);  // a pending signal is taken here
        m_Unblocked.store(true);
        while (!m_Stop.load()) std::this_thread::yield();
    }

    std::atomic<jint> m_Tid{0};
    std::atomic<bool> m_Unblock{false};
    std::atomic<bool> m_Unblocked{false};
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

class SignalRequestTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(installSignalWalker(recordingWalker)); }
    JVMPI_CallFrame frames[8]{};
};

TEST_F(SignalRequestTest, WalksOnTheTargetThread) {
    TTarget target(false);
    ASSERT_EQ(requestSignalWalk(target.handle(), kWalkingEnv, frames, 8), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].lineno, target.tid());
        EXPECT_EQ(frames[i].method_id, reinterpret_cast<jmethodID>(kWalkingEnv));
    }
    EXPECT_NE(target.tid(), currentTid());
}

TEST_F(SignalRequestTest, KeepsToTheDepthAskedFor) {
    TTarget target(false);
    EXPECT_EQ(requestSignalWalk(target.handle(), kWalkingEnv, frames, 2), 2);
}

// The walker's own answer comes back as it gave it: a failure's code, or no
// frames for a thread without Java frames; neither is taken for no answer.
TEST_F(SignalRequestTest, AFailedOrEmptyWalkGivesTheWalkersCount) {
    TTarget target(false);
    EXPECT_EQ(requestSignalWalk(target.handle(), kFailingEnv, frames, 8), -2);
    EXPECT_EQ(requestSignalWalk(target.handle(), kFramelessEnv, frames, 8), 0);
    EXPECT_EQ(requestSignalWalk(target.handle(), kWalkingEnv, frames, 8), 3);
}

TEST_F(SignalRequestTest, AnUnansweredRequestIsWithdrawn) {
    TTarget deaf(true);
    TTarget answering(false);
    EXPECT_EQ(requestSignalWalk(deaf.handle(), kWalkingEnv, frames, 8), kNoSignalWalk);
    int walksBefore = g_Walks.load();
    deaf.unblockAndWait();  // the late signal finds no request of its own
    EXPECT_EQ(g_Walks.load(), walksBefore);
    ASSERT_EQ(requestSignalWalk(answering.handle(), kWalkingEnv, frames, 8), 3);
    EXPECT_EQ(frames[0].lineno, answering.tid());
    EXPECT_TRUE(signalWalksAvailable());
}
}  // namespace
