// Start-up: the option string, the events it enables, the trace depth and
// the sampler thread.
#include "agent/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "agent_fixture.h"
#include "heap/trace_depth.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using StartupTest = AgentTest;

namespace {
const char kMissingOptions[] = "Argument required after -XrunQuarnel, for example  -XrunQuarnel:1\n";

}  // namespace

class StartupDeathTest : public AgentTest {
protected:
    // Runs in the death test's child process and is expected not to return: load has to end the
    // process itself, or EXPECT_EXIT fails.
    void dieLoading(const char* options) {
        sim::SimJvm& jvm = startVm();
        // EXPECT_EXIT matches what the child writes to stderr, so stdout is sent there too.
        dup2(2, 1);
        // Registered before load, because load exits. The handler reports how many events were
        // enabled by then, and "enabled=0" in the expected text shows that the options are checked
        // before any event is switched on.
        std::atexit(
            [] { std::fprintf(stderr, "enabled=%zu\n", sim::SimJvm::current().enabledEvents().size()); });
        (void)jvm;
        load(options);
    }
};

TEST_F(StartupDeathTest, NullOptionStringPrintsTheMessageAndExitsWithOne) {
    EXPECT_EXIT(dieLoading(nullptr), ::testing::ExitedWithCode(1),
                ::testing::StrEq(std::string(kMissingOptions) + "enabled=0\n"));
}

// Separators alone make no fields, so ",,," ends just like the empty string.
TEST_F(StartupDeathTest, OptionStringWithoutFieldsCountsAsMissing) {
    EXPECT_EXIT(dieLoading(""), ::testing::ExitedWithCode(1),
                ::testing::StrEq(std::string(kMissingOptions) + "enabled=0\n"));
    EXPECT_EXIT(dieLoading(",,,"), ::testing::ExitedWithCode(1),
                ::testing::StrEq(std::string(kMissingOptions) + "enabled=0\n"));
}

// One option string and what loading it must lead to; events are listed in the order they are
// enabled, repeats included.
struct EnableCase {
    const char* options;
    std::vector<jint> events;
    int sitesLevel;
    bool sampler;
};

// Every case begins with 46, 42, 33, 34 and ends with 47. Bit 1 of the mask adds 35, bit 2 adds 4,
// 6, 5 and bit 4 adds 57, 58, 6, so mask 7 enables 6 twice; 8 adds nothing. Empty fields are
// dropped, so in "1,,1" the second 1 is the depth and no sampler starts. A missing depth is 10,
// and a third field other than 1 leaves the sampler off.
TEST_F(StartupTest, OptionsChooseTheEventsTheirOrderAndTheDepth) {
    const EnableCase cases[] = {
        {"1", {46, 42, 33, 34, 35, 47}, 10, false},
        {"7,0,1", {46, 42, 33, 34, 35, 4, 6, 5, 57, 58, 6, 47}, 0, true},
        {"0,10,2", {46, 42, 33, 34, 47}, 10, false},
        {"1,,1", {46, 42, 33, 34, 35, 47}, 1, false},
        {"2,5,1,whatever,9", {46, 42, 33, 34, 4, 6, 5, 47}, 5, true},
        {"4", {46, 42, 33, 34, 57, 58, 6, 47}, 10, false},
        {"x,y,z", {46, 42, 33, 34, 47}, 0, false},
        {"8", {46, 42, 33, 34, 47}, 10, false},
        {"7,64,1", {46, 42, 33, 34, 35, 4, 6, 5, 57, 58, 6, 47}, 64, true},
        {"2,100000", {46, 42, 33, 34, 4, 6, 5, 47}, kMaxSitesLevel, false},
        {"2,99999999999999999999", {46, 42, 33, 34, 4, 6, 5, 47}, kMaxSitesLevel, false},
        {"2,-99999999999", {46, 42, 33, 34, 4, 6, 5, 47}, INT_MIN, false},
        {"99999999999999999999", {46, 42, 33, 34, 35, 4, 6, 5, 57, 58, 6, 47}, 10, false},
    };
    for (const EnableCase& c : cases) {
        // The agent keeps its settings in globals such as g_SitesLevel, so each case needs a reset
        // and a new JVM, or it would see what the last one left.
        sim::resetAgent();
        sim::SimJvm& jvm = startVm({true, false});
        ASSERT_EQ(load(c.options), JNI_OK) << c.options;
        EXPECT_THAT(jvm.enabledEvents(), ElementsAreArray(c.events)) << c.options;
        EXPECT_EQ(g_SitesLevel, c.sitesLevel) << c.options;
        EXPECT_EQ(jvm.systemThreads().size(), c.sampler ? 1u : 0u) << c.options;
    }
}

TEST_F(StartupTest, DepthAboveTheMaximumIsCutWithANote) {
    startVm({true, false});
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(load("2,100000"), JNI_OK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Quarnel: allocation traces are at most 64 frames deep; the depth 100000 is cut to 64\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");  // the program's and the monitor waits' stream
    EXPECT_EQ(g_SitesLevel, 64);

    sim::resetAgent();
    startVm({true, false});
    ::testing::internal::CaptureStderr();
    // 64 is the largest depth taken as it is; the cut and its note begin above it.
    ASSERT_EQ(load("2,64"), JNI_OK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The JVM may send an event as soon as it is enabled, so the callback has to be in place by then.
TEST_F(StartupTest, NotifyEventIsInstalledBeforeTheFirstEnable) {
    sim::SimJvm& jvm = startVm({true, false});
    ASSERT_EQ(load("7"), JNI_OK);
    EXPECT_TRUE(jvm.notifyInstalledBeforeFirstEnable());
    EXPECT_NE(jvm.jvmpi()->NotifyEvent, nullptr);
}

// The log's last two entries show the order: the sampler is created only after the final event is
// enabled, so it never runs beside a half-finished start-up.
TEST_F(StartupTest, SamplerThreadIsCreatedWithItsNameAndPriorityAfterTheLastEnable) {
    sim::SimJvm& jvm = startVm({true, false});
    ASSERT_EQ(load("0,10,1"), JNI_OK);
    std::vector<std::string> log = jvm.callLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "CreateSystemThread QELT CPU sampler 10");
    EXPECT_EQ(log[log.size() - 2], "EnableEvent 47");
    ASSERT_EQ(jvm.systemThreads().size(), 1u);
    EXPECT_EQ(jvm.systemThreads()[0].name, "QELT CPU sampler");
    EXPECT_EQ(jvm.systemThreads()[0].priority, 10);
}

// Unlike a missing option string, this does not end the process: load returns an error, and the
// JVM decides what follows.
TEST_F(StartupTest, JvmWithoutJvmpiGetsOneLineAndAnError) {
    startVm({false, false});
    ::testing::internal::CaptureStdout();
    jint result = load("1");
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(result, JNI_OK);
    EXPECT_EQ(printed,
              "Quarnel: this JVM offers no JVMPI; load the agent with "
              "-agentpath:<dir>/libQuarnel.so=<options> instead\n");
    EXPECT_TRUE(vm().enabledEvents().empty());
}

// Leading blanks are skipped and reading stops at the first character that is no digit, so " 3x"
// is 3 and "01x" is 1, which turns sampling on.
TEST(Options, FieldsReadLikeAtoi) {
    EXPECT_EQ(parseOptions(splitOptions(" 3x,-4,1")).eventMask, 3);
    EXPECT_EQ(parseOptions(splitOptions(" 3x,-4,1")).sitesLevel, -4);
    EXPECT_TRUE(parseOptions(splitOptions(" 3x,-4,1")).sampling);
    EXPECT_TRUE(parseOptions(splitOptions("1,10,01x")).sampling);
    EXPECT_FALSE(parseOptions(splitOptions("1,10,2")).sampling);
    EXPECT_EQ(parseOptions(splitOptions("1")).sitesLevel, 10);
}

TEST(Options, NumbersBeyondTheIntRangeReadAsTheNearestInt) {
    // 2^32 + 7: wrapped to 32 bits it would read as 7.
    EXPECT_EQ(parseOptions(splitOptions("4294967303")).eventMask, INT_MAX);
    EXPECT_EQ(parseOptions(splitOptions("1,-4294967303")).sitesLevel, INT_MIN);
    // Ten thousand digits fit no integer type, so reading into a wider type and cutting afterwards
    // would not be enough.
    EXPECT_EQ(parseOptions(splitOptions("1," + std::string(10000, '9'))).sitesLevel, INT_MAX);
    // 2^32 + 1 wrapped to 32 bits would be 1 and would switch the sampler on.
    EXPECT_FALSE(parseOptions(splitOptions("1,10,4294967297")).sampling);
}
