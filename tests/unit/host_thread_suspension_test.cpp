// Suspension is done as nothing, walks by signal or not: JVMTI's
// SuspendThread and ResumeThread are never called (a thread suspended inside
// a JVMTI call that holds off thread-state transitions made ResumeThread wait
// for ever on JDK 25), and the lists still answer success for a known thread
// other than the caller, failure for the caller and for an unknown thread.
#include <gtest/gtest.h>
#include <jvmti.h>

#include <vector>

#include "agent_fixture.h"
#include "host_stand_in.h"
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
        m_Host.table.SuspendThread = suspend;
        m_Host.table.ResumeThread = suspend;
        m_Host.table.SuspendThreadList = suspendList;
        m_Host.table.ResumeThreadList = suspendList;
        m_Host.install(vm().vm());  // the caller is the sim's main
        g_SuspensionCalls = 0;
    }
    void TearDown() override {
        m_Host.restore();
        AgentTest::TearDown();
    }

    JNIEnv* knownThread(const char* name) { return m_Host.knownThread(vm().newThread(name)); }

private:
    THostStandIn m_Host;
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
