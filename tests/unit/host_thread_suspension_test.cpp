// Suspension is done as nothing, walks by signal or not: JVMTI's
// SuspendThread and ResumeThread are never called (a thread suspended inside
// a JVMTI call that holds off thread-state transitions made ResumeThread wait
// for ever on JDK 25), and the lists still answer success for a known thread
// other than the caller, failure for the caller and for an unknown thread.
#include <gtest/gtest.h>
#include <jvmti.h>

#include <vector>

#include "agent_fixture.h"
#include "jvm/jvmpi.h"
#include "jvmti/host_state.h"
#include "jvmti/threads/thread_slots.h"
#include "jvmti/threads/thread_table.h"

namespace {
int g_SuspensionCalls = 0;

jvmtiError JNICALL suspend(jvmtiEnv*, jthread) {
    ++g_SuspensionCalls;
    return JVMTI_ERROR_NONE;
}

jvmtiError JNICALL suspendList(jvmtiEnv*, jint, const jthread*, jvmtiError*) {
    ++g_SuspensionCalls;
    return JVMTI_ERROR_NONE;
}

// Signal walks are not started here (the host is not live): the case in
// which suspension used to be real.
class HostThreadSuspensionTest : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        startVm();
        m_Table.SuspendThread = suspend;
        m_Table.ResumeThread = suspend;
        m_Table.SuspendThreadList = suspendList;
        m_Table.ResumeThreadList = suspendList;
        m_Jvmti.functions = &m_Table;
        m_Previous = {g_HostJvmti, g_RealVm};
        g_HostJvmti = &m_Jvmti;
        g_RealVm = vm().vm();  // the caller is the sim's main
        g_SuspensionCalls = 0;
    }
    void TearDown() override {
        for (JNIEnv* env : m_Threads) removeThreadEntry(env);
        g_HostJvmti = m_Previous.jvmti;
        g_RealVm = m_Previous.vm;
        AgentTest::TearDown();
    }

    JNIEnv* knownThread(const char* name) {
        JNIEnv* env = vm().newThread(name);
        EXPECT_TRUE(addThreadEntry(env, reinterpret_cast<jthread>(env)));
        m_Threads.push_back(env);
        return env;
    }

private:
    jvmtiInterface_1_ m_Table{};
    _jvmtiEnv m_Jvmti{};
    struct {
        jvmtiEnv* jvmti;
        JavaVM* vm;
    } m_Previous{};
    std::vector<JNIEnv*> m_Threads;
};

TEST_F(HostThreadSuspensionTest, NoThreadIsReallySuspendedAndTheListsSayWhichCouldBe) {
    JNIEnv* worker = knownThread("worker");
    JNIEnv* caller = hostCurrentEnv();
    ASSERT_NE(nullptr, caller);
    JNIEnv* unknown = vm().newThread("never announced");

    hostSuspendThread(worker);
    hostResumeThread(worker);
    std::vector<JNIEnv*> envs{worker, caller, unknown};
    std::vector<jint> suspended(envs.size(), -1), resumed(envs.size(), -1);
    hostSuspendThreadList(static_cast<jint>(envs.size()), envs.data(), suspended.data());
    hostResumeThreadList(static_cast<jint>(envs.size()), envs.data(), resumed.data());

    EXPECT_EQ(0, g_SuspensionCalls);
    std::vector<jint> expected{JVMPI_SUCCESS, JVMPI_FAIL, JVMPI_FAIL};
    EXPECT_EQ(expected, suspended);
    EXPECT_EQ(expected, resumed);
}
}  // namespace
