// The object dump the host builds is the record the agent's dump printing
// reads: kind, object id and class id where it looks for them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "agent_fixture.h"
#include "jvmti/objects/object_dump.h"

using HostObjectDumpTest = AgentTest;

namespace {
std::string pointerText(jobjectID id) {
    char text[64];
    std::snprintf(text, sizeof text, "%p", static_cast<void*>(id));
    return text;
}
}  // namespace

TEST_F(HostObjectDumpTest, TheAgentPrintsTheKindAndBothIdsOfTheHostsRecord) {
    loadAndInit("4");
    // Ids with bytes set in both halves, so a 4-byte read of either shows.
    jobjectID object = reinterpret_cast<jobjectID>(uintptr_t{0x123456789ab0});
    jobjectID klass = reinterpret_cast<jobjectID>(uintptr_t{0xfedcba987650});
    sim::ClassLoadEvent load(klass, "pkg.Lock", "Lock.java", {});
    vm().deliver(load.event());
    std::vector<char> record = objectDumpRecord(object, klass);
    EXPECT_EQ(1 + 2 * sizeof(jobjectID), record.size());
    JVMPI_Event event{};
    event.event_type = JVMPI_EVENT_OBJECT_DUMP | JVMPI_REQUESTED_EVENT;
    event.u.object_dump.data_len = static_cast<jint>(record.size());
    event.u.object_dump.data = record.data();
    testing::internal::CaptureStdout();
    vm().deliver(&event);
    EXPECT_EQ(
        "JVMPI_EVENT_OBJECT_DUMP\ntype: 21 " + pointerText(object) + " " + pointerText(klass) + " pkg.Lock\n",
        testing::internal::GetCapturedStdout());
}
