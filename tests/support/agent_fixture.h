// A test with a fresh agent and a fresh simulated JVM, whose calling thread
// is the Java thread "main".
#ifndef QUARNEL_TESTS_AGENT_FIXTURE_H
#define QUARNEL_TESTS_AGENT_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/entry_points.h"
#include "registry/jvm_info.h"
#include "sim_jvm.h"

class AgentTest : public ::testing::Test {
protected:
    void SetUp() override;
    // A sampler left running freely is parked, so it cannot touch the next test's agent.
    void TearDown() override;

    // Makes the sim; the agent is not loaded yet.
    sim::SimJvm& startVm(sim::SimOptions options = {});

    // startVm if needed, then JVM_OnLoad with the options.
    jint load(const char* options);

    // load, then JVM_INIT_DONE.
    void loadAndInit(const char* options);

    sim::SimJvm& vm() { return *m_Sim; }
    static TJVMInfo& registry() { return *TJVMInfo::instance(); }
    JNIEnv* mainEnv() { return m_MainEnv; }

    // A Java byte array holding the text.
    jbyteArray bytes(const std::string& text);
    static std::string text(jbyteArray array);

private:
    sim::SimJvm* m_Sim = nullptr;
    JNIEnv* m_MainEnv = nullptr;
};

#endif
