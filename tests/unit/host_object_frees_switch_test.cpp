// ObjectFree is switched on in the JVM once, and the agent's later enables
// and disables only move its flag: every switch of ObjectFree makes the JVM
// flush the frees it holds back, which with ObjectFree on can hang it.
#include <gtest/gtest.h>
#include <jvmti.h>

#include <utility>
#include <vector>

#include "host_stand_in.h"
#include "jvmti/event_control.h"
#include "jvmti/host_state.h"

namespace {
std::vector<std::pair<jvmtiEventMode, jvmtiEvent>> g_Switched;

jvmtiError JNICALL eventMode(jvmtiEnv*, jvmtiEventMode mode, jvmtiEvent event, jthread, ...) {
    g_Switched.emplace_back(mode, event);
    return JVMTI_ERROR_NONE;
}

int freeSwitches() {
    int count = 0;
    for (const auto& switched : g_Switched) count += switched.second == JVMTI_EVENT_OBJECT_FREE;
    return count;
}

class ObjectFreesSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Host.table.SetEventNotificationMode = eventMode;
        m_Host.install(g_RealVm);
        g_Switched.clear();
    }
    void TearDown() override { m_Host.restore(); }

    THostStandIn m_Host;
};
}  // namespace

TEST_F(ObjectFreesSwitchTest, OnceOnObjectFreeStaysOnAndOnlyTheAgentsFlagMoves) {
    EXPECT_FALSE(agentWants(JVMPI_EVENT_OBJECT_FREE));
    ASSERT_EQ(hostEnableEvent(JVMPI_EVENT_OBJECT_FREE, nullptr), JVMPI_SUCCESS);
    ASSERT_EQ(g_Switched.size(), 1u);
    EXPECT_EQ(g_Switched[0], std::make_pair(JVMTI_ENABLE, JVMTI_EVENT_OBJECT_FREE));
    EXPECT_TRUE(agentWants(JVMPI_EVENT_OBJECT_FREE));
    // Stop, start, start again: as many profiles as asked for, no switch.
    for (int cycle = 0; cycle < 3; ++cycle) {
        EXPECT_EQ(hostDisableEvent(JVMPI_EVENT_OBJECT_FREE, nullptr), JVMPI_SUCCESS);
        EXPECT_FALSE(agentWants(JVMPI_EVENT_OBJECT_FREE));
        EXPECT_EQ(hostEnableEvent(JVMPI_EVENT_OBJECT_FREE, nullptr), JVMPI_SUCCESS);
        EXPECT_EQ(hostEnableEvent(JVMPI_EVENT_OBJECT_FREE, nullptr), JVMPI_SUCCESS);
        EXPECT_TRUE(agentWants(JVMPI_EVENT_OBJECT_FREE));
    }
    EXPECT_EQ(freeSwitches(), 1);
    // Other events are still switched both ways.
    EXPECT_EQ(hostDisableEvent(JVMPI_EVENT_MONITOR_WAIT, nullptr), JVMPI_SUCCESS);
    EXPECT_EQ(g_Switched.back(), std::make_pair(JVMTI_DISABLE, JVMTI_EVENT_MONITOR_WAIT));
}
