/*
 * Feeds hand-made stack traces and scripted CPU readings to one TThreadInfo and checks what it
 * books. Each trace goes through handleTrace, which charges the CPU time since the previous
 * reading to per-method bills and to a call tree that starts at the outermost method. The classes
 * have to be loaded before the first trace, and a filter has to be set before the trace it should
 * affect. State builds up within a test, so each expectation depends on the samples before it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "agent_fixture.h"
#include "registry/jvm_info.h"
#include "sampling/thread_info.h"

using sim::methodId;

namespace {
// Nanoseconds in a millisecond: the simulated CPU clock is fed nanoseconds, while the bills and
// the last-reading fields are checked in milliseconds.
constexpr jlong kMs = 1000000;
const jmethodID kRun = methodId(1), kStep = methodId(2), kSleep = methodId(3), kSleepNanos = methodId(4),
                kHidden = methodId(5), kRecurse = methodId(6);

class ThreadAccountingTest : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        ASSERT_EQ(load("0"), JNI_OK);
        m_App = std::make_unique<sim::ClassLoadEvent>(
            sim::objectId(1), "app.Main", "Main.java",
            std::vector<sim::MethodSpec>{{kRun, "run", "()V", 1, 9},
                                         {kStep, "step", "()V", 10, 19},
                                         {kRecurse, "recurse", "(I)V", 20, 29}});
        // Two overloads of sleep, told apart by signature: a sample in (J)V counts as sleeping,
        // one in (JI)V does not.
        m_Thread = std::make_unique<sim::ClassLoadEvent>(
            sim::objectId(2), "java.lang.Thread", "Thread.java",
            std::vector<sim::MethodSpec>{{kSleep, "sleep", "(J)V", -1, -1},
                                         {kSleepNanos, "sleep", "(JI)V", 1, 2}});
        m_Hidden =
            std::make_unique<sim::ClassLoadEvent>(sim::objectId(3), "sun.misc.Hidden", "H.java",
                                                  std::vector<sim::MethodSpec>{{kHidden, "h", "()V", 1, 2}});
        for (auto* event : {m_App.get(), m_Thread.get(), m_Hidden.get()}) vm().deliver(event->event());
        // The thread start event uses the same environment that account() puts in its traces.
        JVMPI_Event start{};
        start.u.thread_start.thread_name = const_cast<char*>("worker");
        start.u.thread_start.thread_env_id = mainEnv();
        m_Info = std::make_unique<TThreadInfo>(&start);
    }

    // One trace, innermost first, accounted with the given CPU readings (ms).
    void account(std::vector<JVMPI_CallFrame> frames, std::vector<jlong> readingsMs) {
        std::vector<jlong> nanos;
        for (jlong ms : readingsMs) nanos.push_back(ms * kMs);
        // The first sample of a thread takes two readings, so tests pass a pair such as {100, 101}
        // there and a single value for each later sample.
        vm().setCpuTimeSequence(nanos);
        // The trace only points into `frames`, which is this call's own copy and outlives
        // handleTrace.
        JVMPI_CallTrace trace{mainEnv(), static_cast<jint>(frames.size()), frames.data()};
        // handleTrace runs with the sampling lock held, as does resetStatistics in the last test.
        CLocker<TMutex> lock(g_SamplingCS);
        m_Info->handleTrace(trace);
    }

    TThreadInfo& info() { return *m_Info; }

private:
    // Members are destroyed in reverse order, so the thread info goes before the class events.
    std::unique_ptr<sim::ClassLoadEvent> m_App, m_Thread, m_Hidden;
    std::unique_ptr<TThreadInfo> m_Info;
};
}  // namespace

TEST_F(ThreadAccountingTest, FirstSampleCountsOnlyWhenItsReadingIsNotZero) {
    // -1 marks a thread that has no reading yet, as distinct from a real reading of 0.
    EXPECT_EQ(info().m_LastCpuTime, -1);
    EXPECT_EQ(info().m_Name, "worker");
    account({{12, kRun}}, {0, 0});
    EXPECT_EQ(info().m_LastCpuTime, 0);
    EXPECT_TRUE(info().m_Bills.empty());
    // Still below 1 ms: the previous reading is 0, so nothing counts.
    account({{12, kRun}}, {0});
    EXPECT_TRUE(info().m_Bills.empty());
    EXPECT_EQ(info().m_LastSampleTime, 0);

    // The 5 ms since the last reading are dropped, but 5 becomes the base for the next sample,
    // which is then charged 8 - 5 = 3.
    account({{12, kRun}}, {5});
    EXPECT_TRUE(info().m_Bills.empty());  // previous reading was 0
    account({{12, kRun}}, {8});
    // Checked with count() first, because operator[] would add an empty bill for a missing method.
    ASSERT_EQ(info().m_Bills.count(kRun), 1u);
    EXPECT_EQ(info().m_Bills[kRun].m_Count, 1);
    EXPECT_EQ(info().m_Bills[kRun].m_Time, 3);
    EXPECT_EQ(info().m_LastSampleTime, 8);
}

TEST_F(ThreadAccountingTest, FirstSampleWithAReadingCountsWithTheBackToBackDelta) {
    // The pair gives 101 - 100 = 1 ms, charged to both frames; the tree starts at run, the last
    // frame listed.
    account({{3, kStep}, {7, kRun}}, {100, 101});
    EXPECT_EQ(info().m_LastCpuTime, 101);
    EXPECT_EQ(info().m_LastSampleTime, 101);
    EXPECT_EQ(info().m_Bills[kStep].m_Time, 1);
    EXPECT_EQ(info().m_Root.m_Method, kRun);
    EXPECT_EQ(info().m_Root.m_Bill.m_Count, 1);
}

TEST_F(ThreadAccountingTest, SamplesInThreadSleepAreNotCountedButTimeMovesOn) {
    // Equal readings still count as a sample, with a time of 0.
    account({{1, kRun}}, {10, 10});
    account({{-1, kSleep}, {4, kRun}}, {50});
    EXPECT_EQ(info().m_Bills[kRun].m_Count, 1);
    EXPECT_EQ(info().m_LastCpuTime, 50);
    // Also when the sleep frame is filtered out.
    Java_qelt_trace_Trace_setNativeFilters(mainEnv(), nullptr, bytes("__P__app."));
    account({{-1, kSleep}, {4, kRun}}, {60});
    EXPECT_EQ(info().m_Bills[kRun].m_Count, 1);
    // Another overload of sleep is an ordinary frame.
    account({{1, kSleepNanos}, {4, kRun}}, {61});
    EXPECT_EQ(info().m_Bills[kRun].m_Count, 2);
    // The last sample adds 61 - 60 = 1. Had the sleeping samples not moved the reading on, it
    // would add 61 - 10 = 51.
    EXPECT_EQ(info().m_Bills[kRun].m_Time, 0 + 1);
}

TEST_F(ThreadAccountingTest, SampleWithoutVisibleFramesOnlyMarksTheTime) {
    account({{1, kRun}}, {10, 10});
    Java_qelt_trace_Trace_setNativeFilters(mainEnv(), nullptr, bytes("__M__sun."));
    // The only frame is hidden, so neither a bill nor a tree node results, yet the sample time
    // moves to 20.
    account({{1, kHidden}}, {20});
    EXPECT_EQ(info().m_LastSampleTime, 20);
    EXPECT_EQ(info().m_Bills.size(), 1u);
    EXPECT_EQ(info().m_Root.m_Bill.m_Count, 1);
    // An empty trace changes only the reading.
    account({}, {30});
    EXPECT_EQ(info().m_LastCpuTime, 30);
    EXPECT_EQ(info().m_LastSampleTime, 20);
}

TEST_F(ThreadAccountingTest, FilteredInnerFramesChargeTheFirstVisibleFrame) {
    Java_qelt_trace_Trace_setNativeFilters(mainEnv(), nullptr, bytes("__M__sun."));
    account({{99, kHidden}, {30, kStep}, {5, kRun}}, {10, 12});
    const TMethodBillInfo& step = info().m_Bills[kStep];
    EXPECT_EQ(step.m_DirectCount, 1);
    EXPECT_EQ(step.lineStat(), "30:1");
    EXPECT_EQ(info().m_Bills.count(kHidden), 0u);
    EXPECT_EQ(info().m_Bills[kRun].m_DirectCount, 0);
    EXPECT_EQ(info().m_Bills[kRun].m_Count, 1);
    ASSERT_EQ(info().m_Root.m_Children.size(), 1u);
    EXPECT_EQ(info().m_Root.m_Children[0].m_Method, kStep);
    EXPECT_TRUE(info().m_Root.m_Children[0].m_Children.empty());
}

TEST_F(ThreadAccountingTest, RecursionIsChargedPerFrame) {
    // One sample of 13 - 10 = 3 ms: each of the three recurse frames is charged in full, giving 3
    // * 3 = 9, while only the innermost adds a direct count and a line.
    account({{21, kRecurse}, {22, kRecurse}, {23, kRecurse}, {5, kRun}}, {10, 13});
    const TMethodBillInfo& recurse = info().m_Bills[kRecurse];
    EXPECT_EQ(recurse.m_Count, 3);
    EXPECT_EQ(recurse.m_Time, 9);
    EXPECT_EQ(recurse.m_DirectCount, 1);
    EXPECT_EQ(recurse.lineStat(), "21:1");
}

// Runs of one method's frames, broken by another's and by hidden frames:
// every frame still counts for its own method, and the tree keeps the order.
TEST_F(ThreadAccountingTest, RecursionBrokenByOtherFramesIsChargedPerFrame) {
    Java_qelt_trace_Trace_setNativeFilters(mainEnv(), nullptr, bytes("__M__sun."));
    account({{99, kHidden},
             {21, kRecurse},
             {21, kRecurse},
             {98, kHidden},
             {11, kStep},
             {22, kRecurse},
             {12, kStep},
             {12, kStep},
             {5, kRun}},
            {10, 12});
    EXPECT_EQ(info().m_Bills[kRecurse].m_Count, 3);
    EXPECT_EQ(info().m_Bills[kRecurse].m_DirectCount, 1);
    // Three visible recurse frames at 12 - 10 = 2 ms each.
    EXPECT_EQ(info().m_Bills[kRecurse].m_Time, 6);
    EXPECT_EQ(info().m_Bills[kStep].m_Count, 3);
    EXPECT_EQ(info().m_Bills[kStep].m_DirectCount, 0);
    EXPECT_EQ(info().m_Bills[kRun].m_Count, 1);
    EXPECT_EQ(info().m_Bills.count(kHidden), 0u);
    std::vector<jmethodID> path;
    // Walks from the outermost method inwards. A single trace can only give a single chain, so
    // each node above the leaf must have exactly one child.
    for (const TMethodCallItem* node = &info().m_Root; !node->isEmpty();) {
        path.push_back(node->m_Method);
        if (node->m_Children.empty()) break;
        ASSERT_EQ(node->m_Children.size(), 1u);
        node = &node->m_Children[0];
    }
    EXPECT_EQ(path, (std::vector<jmethodID>{kRun, kStep, kStep, kRecurse, kStep, kRecurse, kRecurse}));
}

TEST_F(ThreadAccountingTest, NewOutermostMethodReplacesTheTreeAndKeepsTheOldOne) {
    account({{1, kStep}, {2, kRun}}, {10, 11});
    // The outermost method changes from run to step, so a new tree begins and the old one moves to
    // m_EarlierRoots. The bills are not split: step has 2 counts over both trees.
    account({{1, kStep}}, {12});
    EXPECT_EQ(info().m_Root.m_Method, kStep);
    EXPECT_EQ(info().m_Root.m_Bill.m_Count, 1);
    EXPECT_TRUE(info().m_Root.m_Children.empty());
    EXPECT_EQ(info().m_Bills[kRun].m_Count, 1);
    EXPECT_EQ(info().m_Bills[kStep].m_Count, 2);
    EXPECT_EQ(info().m_Bills[kStep].m_DirectCount, 2);
    ASSERT_EQ(info().m_EarlierRoots.size(), 1u);
    const TMethodCallItem& earlier = info().m_EarlierRoots[0];
    EXPECT_EQ(earlier.m_Method, kRun);
    EXPECT_EQ(earlier.m_Bill.m_Count, 1);
    ASSERT_EQ(earlier.m_Children.size(), 1u);
    EXPECT_EQ(earlier.m_Children[0].m_Method, kStep);

    CLocker<TMutex> lock(g_SamplingCS);
    // Clears the current tree and the earlier ones, so `earlier` must not be used after this call.
    info().resetStatistics();
    EXPECT_TRUE(info().m_EarlierRoots.empty());
    EXPECT_TRUE(info().m_Root.isEmpty());
}
