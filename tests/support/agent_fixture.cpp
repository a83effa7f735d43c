/*
 * Starts each test from a reset agent and creates the simulated JVM only when the test asks for it
 * or first loads the agent.
 */
#include "agent_fixture.h"

void AgentTest::SetUp() {
    sim::resetAgent();
}

void AgentTest::TearDown() {
    // A test that never started a JVM has no sampler to park.
    if (m_Sim) m_Sim->parkSampler();
}

sim::SimJvm& AgentTest::startVm(sim::SimOptions options) {
    m_Sim = &sim::SimJvm::create(options);
    m_MainEnv = m_Sim->attachCurrentThread("main");
    return *m_Sim;
}

jint AgentTest::load(const char* options) {
    if (!m_Sim) startVm();
    return JVM_OnLoad(m_Sim->vm(), const_cast<char*>(options), nullptr);
}

void AgentTest::loadAndInit(const char* options) {
    // A failed load returns from here, so the event is not delivered.
    ASSERT_EQ(load(options), JNI_OK);
    m_Sim->deliver(JVMPI_EVENT_JVM_INIT_DONE);
}

jbyteArray AgentTest::bytes(const std::string& content) {
    return m_Sim->newByteArray(std::vector<jbyte>(content.begin(), content.end()));
}

std::string AgentTest::text(jbyteArray array) {
    std::vector<jbyte> content = sim::SimJvm::bytesOf(array);
    return std::string(content.begin(), content.end());
}
