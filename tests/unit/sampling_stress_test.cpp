// The sampler flat out over many threads while threads start and end and
// the front end fetches reports: no crash, no deadlock, every report whole.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "agent_fixture.h"
#include "sampling_report_check.h"

using sim::methodId;

// Three parties run at once: the sampler without stepping, a thread that starts and ends
// short-lived threads, and this one fetching reports. Long-lived threads beside them keep the
// reports from being empty.
TEST_F(AgentTest, SamplerStressWithThreadChurnAndReports) {
    ASSERT_EQ(load("0,10,1"), JNI_OK);
    constexpr int kMethods = 40;
    std::vector<sim::MethodSpec> methods;
    for (int i = 1; i <= kMethods; ++i)
        methods.push_back({methodId(i), "m" + std::to_string(i), "()V", i, i + 1});
    sim::ClassLoadEvent load(sim::objectId(1), "app.Work", "Work.java", methods);
    vm().deliver(load.event());
    vm().setCpuTime(0);
    std::atomic<jlong> cpu{1};
    vm().runFreely();

    // Long-lived threads with traces of different shapes.
    for (int t = 0; t < 16; ++t) {
        JNIEnv* env = vm().newThread("steady" + std::to_string(t));
        std::vector<sim::Frame> frames;
        // Thread t gets 5 + t frames, so the depths run from 5 to 20. For t = 0 the methods are 1,
        // 8, 15, 22 and 29, innermost first.
        for (int d = 0; d < 5 + t; ++d) frames.push_back({d, methodId(1 + (d * 7 + t) % kMethods)});
        vm().setCallTrace(env, frames);
        vm().deliverThreadStart(env, ("steady" + std::to_string(t)).c_str());
    }

    std::atomic<bool> running{true};
    std::thread churn([&] {
        vm().attachCurrentThread("starter");
        int n = 0;
        while (running) {
            JNIEnv* env = vm().newThread("short" + std::to_string(n));
            vm().setCallTrace(env, {{n % 50, methodId(1 + n % kMethods)}, {1, methodId(1)}});
            std::string name = "short|" + std::to_string(n++);
            vm().deliverThreadStart(env, name.c_str());
            // Moves the clock on by 1 ms a round, so that samples have time to charge.
            vm().setCpuTime(cpu.fetch_add(1) * 1000000);
            // The agent hears of the end before the env is marked as ended; the other way round it
            // could still use an env that is already gone.
            vm().deliverThreadEnd(env);
            vm().markEnded(env);
        }
    });

    int reports = 0;
    std::string problem;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    // Stops at the first broken report, so that problem keeps its message and the count tells
    // which one it was.
    while (problem.empty() && std::chrono::steady_clock::now() < until) {
        problem = sim::checkSamplingReport(text(Java_qelt_trace_Trace_getSamplingData(mainEnv(), nullptr)));
        ++reports;
    }
    running = false;
    // Once this thread is joined, no more threads start or end while the last report is fetched
    // and the faults are read.
    churn.join();
    std::string last = text(Java_qelt_trace_Trace_getSamplingData(mainEnv(), nullptr));
    EXPECT_EQ(problem, "") << "report " << reports;
    EXPECT_EQ(sim::checkSamplingReport(last), "");
    EXPECT_GT(reports, 1);
    // An empty report also passes the checker, so this proves that sampling really took place.
    EXPECT_NE(last.find("CallTree|0|steady0|"), std::string::npos);
    EXPECT_TRUE(vm().faults().empty()) << vm().faults().front();
}
