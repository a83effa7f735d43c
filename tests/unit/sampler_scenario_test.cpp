// The whole road of a CPU sample through the simulated JVM: the sampler
// thread started by the agent, stepped cycle by cycle, and the report the
// front end fetches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "agent_fixture.h"
#include "base/line_names.h"
#include "registry/jvm_info.h"

using sim::methodId;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {
// Nanoseconds in a millisecond: the tests give their readings in ms, the simulated clock takes ns,
// and the report shows ms again.
constexpr jlong kMs = 1000000;
const jmethodID kRun = methodId(1), kStep = methodId(2), kWait = methodId(3);

class SamplerScenarioTest : public AgentTest {
protected:
    // Mask 0 with a third field of 1 starts the sampler without the optional events. Waiting until
    // its thread is parked gives every test the same starting point, from which runCycles can step
    // it.
    void SetUp() override {
        AgentTest::SetUp();
        ASSERT_EQ(load("0,10,1"), JNI_OK);
        vm().waitUntilParked();
        m_Classes = std::make_unique<sim::ClassLoadEvent>(
            sim::objectId(1), "Main", "Main.java",
            std::vector<sim::MethodSpec>{{kRun, "run", "()V", 1, 9}, {kStep, "step", "()V", 10, 19}});
        m_Work = std::make_unique<sim::ClassLoadEvent>(
            sim::objectId(2), "Work", "Work.java",
            std::vector<sim::MethodSpec>{{kStep, "step", "()V", 10, 19}});
        // Only this event is delivered here, so kStep is reported as Main.step. A test that wants
        // Work.step delivers another class with the same method handle, and that name then
        // replaces Main's.
        vm().deliver(m_Classes.get()->event());
    }

    // One cycle in which every thread's readings are the given ms values.
    void cycle(std::vector<jlong> readingsMs) {
        std::vector<jlong> nanos;
        for (jlong ms : readingsMs) nanos.push_back(ms * kMs);
        // Readings are used up in order. A thread's first sample takes two and is charged their
        // difference; a later sample takes one and is measured from the thread's previous reading.
        // So cycle({144, 146}) followed by cycle({150}) charges 2 ms and then 4 ms.
        vm().setCpuTimeSequence(nanos);
        vm().runCycles(1);
    }

    std::string report() { return text(Java_qelt_trace_Trace_getSamplingData(mainEnv(), nullptr)); }

    // The agent learns of a thread through its start event, not from newThread. Both get the same
    // name here, so the call log and the report agree; tests that sort their threads by env do the
    // two steps themselves.
    JNIEnv* thread(const char* name) {
        JNIEnv* env = vm().newThread(name);
        vm().deliverThreadStart(env, name);
        return env;
    }

    // Picks the trace requests out of the call log, in the order they were made. The prefix is 13
    // characters long, so "GetCallTrace main 1000" becomes "main 1000": the thread and the depth
    // asked for.
    std::vector<std::string> tracedThreads() {
        std::vector<std::string> traced;
        for (const std::string& entry : vm().callLog()) {
            if (entry.rfind("GetCallTrace ", 0) == 0) traced.push_back(entry.substr(13));
        }
        return traced;
    }

    // The agent's own thread, which exists because SetUp loads with sampling on; at() throws if it
    // was not created.
    JNIEnv* samplerEnv() { return vm().systemThreads().at(0).env; }

private:
    std::unique_ptr<sim::ClassLoadEvent> m_Classes, m_Work;
};
}  // namespace

TEST_F(SamplerScenarioTest, TwoSamplesOfOneThreadGiveTheElevenLineReport) {
    // Main.run's handle orders before Work.step's; the classes are Main and Work.
    sim::ClassLoadEvent work(sim::objectId(3), "Work", "Work.java", {{kStep, "step", "()V", 10, 19}});
    // Must come before the report is fetched: it moves kStep from Main to Work, which the expected
    // lines rely on.
    vm().deliver(work.event());
    JNIEnv* main = thread("main");
    vm().setCallTrace(main, {{12, kStep}, {3, kRun}});
    cycle({144, 146});
    vm().setCallTrace(main, {{7, kRun}});
    cycle({150});

    EXPECT_EQ(report(),
              "AllMethods|0|all|Main.run(()V)|2|1|6|3|7:1\n"
              "AllMethods|1|all|Work.step(()V)|1|1|2|2|12:1\n"
              "Thread|main|150\n"
              "Method|0|main|Main.run(()V)|2|1|6|3|7:1\n"
              "Method|1|main|Work.step(()V)|1|1|2|2|12:1\n"
              "CallTree|0|main|Main.run(()V)|2|6|4\n"
              "begin children\n"
              "CallTree|1|main|Work.step(()V)|1|2|2\n"
              "begin children\n"
              "end children\n"
              "end children\n");
    // A second report with nothing in between is the same.
    EXPECT_EQ(report(), report());
}

TEST_F(SamplerScenarioTest, CycleSuspendsTracesAndResumesEachRunnableThreadWithGcDisabled) {
    JNIEnv* main = thread("main");
    vm().setCallTrace(main, {{7, kRun}});
    vm().clearCallLog();
    cycle({10, 10});
    EXPECT_EQ(vm().callLog(),
              (std::vector<std::string>{"GetThreadStatus main", "DisableGC", "SuspendThread main",
                                        "GetCallTrace main 1000", "ResumeThread main", "EnableGC"}));
    EXPECT_THAT(vm().monitorNames(), (std::vector<std::string>{"___Notify monitor", "___Sampling monitor"}));
    EXPECT_EQ(vm().monitorWaitTimeouts().front(), 1);
}

// Every status is read before the collector is disabled; a thread that
// blocks after its status was read is sampled all the same.
TEST_F(SamplerScenarioTest, StatusesAreReadFirstAndAThreadThatBlocksLaterIsStillSampled) {
    std::vector<JNIEnv*> envs{vm().newThread("a"), vm().newThread("b")};
    std::sort(envs.begin(), envs.end());  // the snapshot's order
    const std::string first = sim::SimJvm::threadName(envs[0]), second = sim::SimJvm::threadName(envs[1]);
    vm().deliverThreadStart(envs[0], "first");
    vm().deliverThreadStart(envs[1], "second");
    for (JNIEnv* env : envs) vm().setCallTrace(env, {{1, kRun}});
    vm().onThreadStatus(envs[1], [&] { vm().setThreadStatus(envs[0], JVMPI_THREAD_MONITOR_WAIT); });
    vm().clearCallLog();
    cycle({10, 10, 10, 10});
    EXPECT_EQ(vm().callLog(),
              (std::vector<std::string>{"GetThreadStatus " + first, "GetThreadStatus " + second, "DisableGC",
                                        "SuspendThread " + first, "GetCallTrace " + first + " 1000",
                                        "ResumeThread " + first, "SuspendThread " + second,
                                        "GetCallTrace " + second + " 1000", "ResumeThread " + second, "EnableGC"}));
}

// No start event was delivered, so there is nobody to suspend or trace, yet the cycle still turns
// the collector off and on in a pair.
TEST_F(SamplerScenarioTest, EmptyRegistryOnlyTogglesTheCollector) {
    vm().clearCallLog();
    cycle({});
    EXPECT_EQ(vm().callLog(), (std::vector<std::string>{"DisableGC", "EnableGC"}));
    EXPECT_EQ(report(), "");
}

TEST_F(SamplerScenarioTest, SelectionLeavesOutTheSamplerAndThreadsThatDoNotRun) {
    // Registers the sampler like an ordinary thread, so that it has to be left out by the
    // selection and not merely because the agent never heard of it.
    vm().deliverThreadStart(samplerEnv(), "QELT CPU sampler");
    JNIEnv* waiting = thread("waiting");
    JNIEnv* blocked = thread("blocked");
    JNIEnv* suspended = thread("suspended");
    JNIEnv* interrupted = thread("interrupted");
    vm().setThreadStatus(waiting, JVMPI_THREAD_CONDVAR_WAIT);
    vm().setThreadStatus(blocked, JVMPI_THREAD_MONITOR_WAIT);
    // The runnable bit alone does not decide: together with the suspended bit it rules a thread
    // out, together with the interrupted bit it does not.
    vm().setThreadStatus(suspended, JVMPI_THREAD_RUNNABLE | JVMPI_THREAD_SUSPENDED);
    vm().setThreadStatus(interrupted, JVMPI_THREAD_RUNNABLE | JVMPI_THREAD_INTERRUPTED);
    for (JNIEnv* env : {waiting, blocked, suspended, interrupted}) vm().setCallTrace(env, {{1, kRun}});
    cycle({10, 10, 10, 10});
    EXPECT_EQ(tracedThreads(), (std::vector<std::string>{"interrupted 1000"}));

    // A waiting thread is sampled again once it runs.
    vm().setThreadStatus(waiting, JVMPI_THREAD_RUNNABLE);
    vm().clearCallLog();
    // Now "waiting" has its first sample and takes two readings, while "interrupted" takes one.
    // Which comes first depends on their envs, so equal readings keep the outcome independent of
    // that order.
    cycle({11, 11, 11, 11});
    std::vector<std::string> traced = tracedThreads();
    EXPECT_THAT(traced, Contains("waiting 1000"));
    EXPECT_THAT(traced, Not(Contains("QELT CPU sampler 1000")));
    // A thread that was never sampled shows 0 as its time, so a time beginning with 1 would mean
    // that one of the readings 10 or 11 was spent on the sampler.
    EXPECT_THAT(report(), Not(HasSubstr("Thread|QELT CPU sampler|1")));
}

TEST_F(SamplerScenarioTest, ThreadEndedAfterTheSnapshotIsNeitherSuspendedNorTraced) {
    std::vector<JNIEnv*> envs{vm().newThread("early"), vm().newThread("late")};
    std::sort(envs.begin(), envs.end());  // the snapshot's order
    JNIEnv* ending = envs[0];
    JNIEnv* other = envs[1];
    vm().deliverThreadStart(ending, "ending");
    vm().deliverThreadStart(other, "other");
    vm().setCallTrace(ending, {{1, kRun}});
    vm().setCallTrace(other, {{1, kRun}});
    // While the sampler selects, after it has chosen "ending", that thread ends.
    vm().onThreadStatus(other, [&] {
        vm().deliverThreadEnd(ending);
        vm().markEnded(ending);
    });
    cycle({10, 10});
    EXPECT_EQ(tracedThreads(), (std::vector<std::string>{sim::SimJvm::threadName(other) + " 1000"}));
    EXPECT_TRUE(vm().faults().empty()) << vm().faults().front();
}

TEST_F(SamplerScenarioTest, TracesDeeperThanTheDepthKeepTheInnermostFrames) {
    JNIEnv* main = thread("main");
    // Frames run from innermost to outermost. With a depth of 1000 the last 200 of the 1200 are
    // cut, Main.run among them, so the tree starts at a Main.step frame and its nodes are numbered
    // 0 to 999. Each has the full 12 - 10 = 2 ms, but only node 999, the innermost, has it as its
    // own time.
    std::vector<sim::Frame> deep(1200, sim::Frame{5, kStep});
    deep.back() = sim::Frame{1, kRun};  // the outermost frame lies beyond the depth
    vm().setCallTrace(main, deep);
    cycle({10, 12});
    EXPECT_THAT(report(), HasSubstr("CallTree|0|main|Main.step(()V)|1|2|0\n"));
    EXPECT_THAT(report(), HasSubstr("CallTree|999|main|Main.step(()V)|1|2|2\n"));
    EXPECT_THAT(report(), Not(HasSubstr("Main.run")));
}

TEST_F(SamplerScenarioTest, ThreadsMergeIntoAllMethodsAndEndedThreadsComeLast) {
    std::vector<JNIEnv*> envs{vm().newThread("a"), vm().newThread("b"), vm().newThread("c")};
    // Sorting before the names are handed out fixes the order in which the threads are sampled,
    // and with it which readings each one gets.
    std::sort(envs.begin(), envs.end());
    vm().deliverThreadStart(envs[0], "first");
    vm().deliverThreadStart(envs[1], "second");
    vm().deliverThreadStart(envs[2], "idle");
    vm().setThreadStatus(envs[2], JVMPI_THREAD_CONDVAR_WAIT);
    vm().setCallTrace(envs[0], {{4, kStep}, {1, kRun}});
    vm().setCallTrace(envs[1], {{4, kStep}, {1, kRun}});
    cycle({10, 11, 20, 23});  // first: delta 1, second: delta 3
    vm().deliverThreadEnd(envs[0]);

    // AllMethods adds both threads up: 1 + 3 = 4 ms over 2 samples, and it still includes the
    // ended one. "idle" was never sampled, so it has a thread line with time 0 and no methods or
    // tree. "first" was sampled first but has ended, so it moves behind the live threads.
    EXPECT_EQ(report(),
              "AllMethods|0|all|Main.run(()V)|2|0|4|0|\n"
              "AllMethods|1|all|Main.step(()V)|2|2|4|4|4:2\n"
              "Thread|second|23\n"
              "Method|0|second|Main.run(()V)|1|0|3|0|\n"
              "Method|1|second|Main.step(()V)|1|1|3|3|4:1\n"
              "CallTree|0|second|Main.run(()V)|1|3|0\n"
              "begin children\n"
              "CallTree|1|second|Main.step(()V)|1|3|3\n"
              "begin children\n"
              "end children\n"
              "end children\n"
              "Thread|idle|0\n"
              "Thread|first|11\n"
              "Method|0|first|Main.run(()V)|1|0|1|0|\n"
              "Method|1|first|Main.step(()V)|1|1|1|1|4:1\n"
              "CallTree|0|first|Main.run(()V)|1|1|0\n"
              "begin children\n"
              "CallTree|1|first|Main.step(()V)|1|1|1\n"
              "begin children\n"
              "end children\n"
              "end children\n");
}

TEST_F(SamplerScenarioTest, LongLinesAndOddNamesAreWrittenWhole) {
    JNIEnv* main = thread("a|b");
    // Thousands of distinct lines make one method line longer than the working buffer.
    for (int line = 0; line < 3000; ++line) {
        vm().setCallTrace(main, {{line, kRun}});
        // The pair of equal readings serves both cases: the first cycle takes two readings for the
        // new thread, the later ones take one, 1 ms after the one before.
        cycle({10 + line, 10 + line});
    }
    std::string text = report();
    std::string expectedLines;
    for (int line = 0; line < 3000; ++line) expectedLines += (line ? "," : "") + std::to_string(line) + ":1";
    // The separator inside the thread's name is written as it stands, so a reader cannot split a
    // line on it blindly.
    EXPECT_THAT(text, HasSubstr("|a|b|Main.run(()V)|"));
    EXPECT_THAT(text, HasSubstr(expectedLines + "\n"));
    // Makes sure the case stays a long one: the 3000 entries and their commas come to 19889
    // characters.
    EXPECT_GT(expectedLines.size(), 16384u);
}

// A name with a line feed in it must not start lines of its own: each
// thread keeps one thread line, and every line is one the format knows.
TEST_F(SamplerScenarioTest, NamesWithControlCharactersStayOnTheirLines) {
    const std::string names[] = {"req-42\nThread|forged|1\nend children", "tab\there", "pool|1",
                                 std::string(299, 'n') + "\r"};
    for (const std::string& name : names) {
        JNIEnv* env = thread(name.c_str());
        vm().setCallTrace(env, {{4, kStep}, {1, kRun}});
    }
    for (int i = 0; i < 3; ++i) cycle({10 + i, 11 + i, 12 + i, 13 + i, 14 + i, 15 + i, 16 + i, 17 + i});
    std::string text = report();
    std::vector<std::string> threadLines;
    int open = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        start = end + 1;
        std::string tag = line.substr(0, line.find('|'));
        if (tag == "Thread") threadLines.push_back(line.substr(7, line.rfind('|') - 7));
        if (line == "begin children") ++open;
        if (line == "end children") --open;
        EXPECT_TRUE(tag == "AllMethods" || tag == "Thread" || tag == "Method" || tag == "CallTree" ||
                    line == "begin children" || line == "end children")
            << line;
        EXPECT_GE(open, 0) << line;
    }
    EXPECT_EQ(0, open);
    std::vector<std::string> written;
    for (const std::string& name : names) written.push_back(lineName(name));
    std::sort(threadLines.begin(), threadLines.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, threadLines);
    EXPECT_THAT(text, HasSubstr("Thread|req-42\\nThread|forged|1\\nend children|"));
    EXPECT_THAT(text, HasSubstr("Method|1|tab\\there|Main.step(()V)|3|3|"));
    EXPECT_THAT(text, HasSubstr("CallTree|1|" + std::string(299, 'n') + "\\r|Main.step(()V)|3|"));
}

TEST_F(SamplerScenarioTest, FailedArrayGivesNull) {
    thread("main");
    vm().failNewByteArray(true);
    EXPECT_EQ(Java_qelt_trace_Trace_getSamplingData(mainEnv(), nullptr), nullptr);
    // Clears whatever exception the failed allocation left pending, so that later JNI calls on
    // this env do not run into it.
    mainEnv()->ExceptionClear();
}

// Built on AgentTest directly because it needs other options than the scenario fixture loads: mask
// 2 besides the sampler.
TEST_F(AgentTest, ReportNamesFollowAClassMovedOntoAnotherClassId) {
    ASSERT_EQ(load("2,10,1"), JNI_OK);
    vm().waitUntilParked();
    vm().deliver(JVMPI_EVENT_JVM_INIT_DONE);
    sim::ClassLoadEvent a(sim::objectId(1), "pkg.A", "A.java", {{methodId(1), "a", "()V", 1, 2}});
    sim::ClassLoadEvent b(sim::objectId(2), "pkg.B", "B.java", {{methodId(2), "b", "()V", 1, 2}});
    vm().deliver(a.event());
    vm().deliver(b.event());
    JNIEnv* worker = vm().newThread("worker");
    vm().deliverThreadStart(worker, "worker");
    vm().setCallTrace(worker, {{1, methodId(2)}, {1, methodId(1)}});
    vm().setCpuTimeSequence({10 * 1000000, 11 * 1000000});
    vm().runCycles(1);
    std::string before = text(Java_qelt_trace_Trace_getSamplingData(mainEnv(), nullptr));
    EXPECT_THAT(before, HasSubstr("|pkg.B.b(()V)|"));

    // A's class object moves to the id B's held: B's class is gone.
    vm().deliverMove(sim::objectId(1), sim::objectId(2));
    // No cycle ran since the first report, so the samples are the same and only the names differ:
    // they are looked up when a report is written. The method's own name survives the loss of its
    // class, which turns into "unknown".
    std::string after = text(Java_qelt_trace_Trace_getSamplingData(mainEnv(), nullptr));
    EXPECT_THAT(after, HasSubstr("|unknown.b(()V)|"));
    EXPECT_THAT(after, HasSubstr("|pkg.A.a(()V)|"));
    EXPECT_THAT(after, Not(HasSubstr("pkg.B")));
}
