// A thread whose outermost method changes: the sampling report shows only
// the tree since the last change, and getEarlierTrees the trees before it,
// so that every counted sample is in one tree or the other.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "agent_fixture.h"
#include "sampling_report_check.h"

using sim::methodId;

namespace {
constexpr jlong kMs = 1000000;
const jmethodID kRun = methodId(1), kStep = methodId(2), kExit = methodId(10), kTerminated = methodId(11),
                kWrite = methodId(12);

class EarlierTreesTest : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        ASSERT_EQ(load("0,10,1"), JNI_OK);
        vm().waitUntilParked();
        m_Main = std::make_unique<sim::ClassLoadEvent>(
            sim::objectId(1), "Main", "Main.java",
            std::vector<sim::MethodSpec>{{kRun, "run", "()V", 1, 9}, {kStep, "step", "()V", 10, 19}});
        m_Thread =
            std::make_unique<sim::ClassLoadEvent>(sim::objectId(2), "java.lang.Thread", "Thread.java",
                                                  std::vector<sim::MethodSpec>{{kExit, "exit", "()V", 1, 9}});
        m_Local = std::make_unique<sim::ClassLoadEvent>(
            sim::objectId(3), "jdk.internal.misc.TerminatingThreadLocal", "TerminatingThreadLocal.java",
            std::vector<sim::MethodSpec>{{kTerminated, "threadTerminated", "()V", 1, 9}});
        m_Log = std::make_unique<sim::ClassLoadEvent>(
            sim::objectId(4), "Log", "Log.java",
            std::vector<sim::MethodSpec>{{kWrite, "write", "()V", 1, 40}});
        for (auto* load : {m_Main.get(), m_Thread.get(), m_Local.get(), m_Log.get()})
            vm().deliver(load->event());
        m_Worker = vm().newThread("worker");
        vm().deliverThreadStart(m_Worker, "worker");
    }

    // One sample of the worker, innermost frame first, with these CPU readings (ms).
    void sample(std::vector<sim::Frame> trace, std::vector<jlong> readingsMs) {
        std::vector<jlong> nanos;
        for (jlong ms : readingsMs) nanos.push_back(ms * kMs);
        vm().setCpuTimeSequence(nanos);
        vm().setCallTrace(m_Worker, trace);
        vm().runCycles(1);
    }

    std::string report() { return text(Java_qelt_trace_Trace_getSamplingData(mainEnv(), nullptr)); }
    std::string earlierTrees() { return text(Java_qelt_trace_Trace_getEarlierTrees(mainEnv(), nullptr)); }

private:
    std::unique_ptr<sim::ClassLoadEvent> m_Main, m_Thread, m_Local, m_Log;
    JNIEnv* m_Worker = nullptr;
};

// Every field, empty ones too (a method line's last is empty without lines).
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::istringstream in(text);
    for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
    if (!text.empty() && text.back() == separator && separator == '|') fields.emplace_back();
    return fields;
}

std::vector<std::string> fieldsOf(const std::string& line) {
    return split(line, '|');
}

// The samples of the trees' roots, by root method, over all the text's trees.
std::map<std::string, long long> rootSamples(const std::string& text) {
    std::map<std::string, long long> roots;
    for (const std::string& line : split(text, '\n')) {
        std::vector<std::string> fields = fieldsOf(line);
        if (fields.size() == 7 && fields[0] == "CallTree" && fields[1] == "0")
            roots[fields[3]] += std::stoll(fields[4]);
    }
    return roots;
}

// Counted samples: each has one innermost visible method, the sum of the direct counts.
long long countedSamples(const std::string& report) {
    long long sum = 0;
    for (const std::string& line : split(report, '\n')) {
        std::vector<std::string> fields = fieldsOf(line);
        if (fields.size() == 9 && fields[0] == "Method") sum += std::stoll(fields[5]);
    }
    return sum;
}

long long total(const std::map<std::string, long long>& roots) {
    long long sum = 0;
    for (const auto& root : roots) sum += root.second;
    return sum;
}

// Per thread line, in order: counted samples (direct counts) and the samples of its trees' roots.
std::vector<std::pair<std::string, std::pair<long long, long long>>> threadSums(const std::string& text) {
    std::vector<std::pair<std::string, std::pair<long long, long long>>> threads;
    for (const std::string& line : split(text, '\n')) {
        std::vector<std::string> fields = fieldsOf(line);
        if (fields[0] == "Thread") threads.push_back({line, {0, 0}});
        if (threads.empty()) continue;
        if (fields.size() == 9 && fields[0] == "Method") threads.back().second.first += std::stoll(fields[5]);
        if (fields.size() == 7 && fields[0] == "CallTree" && fields[1] == "0")
            threads.back().second.second += std::stoll(fields[4]);
    }
    return threads;
}

// Empty when every thread's counted samples are in its trees of the report
// and of the earlier trees, none in both; else what does not add up.
std::string checkEverySampleInOneTree(const std::string& report, const std::string& earlier) {
    auto threads = threadSums(report);
    auto before = threadSums(earlier);
    size_t next = 0;
    for (const auto& thread : threads) {
        long long trees = thread.second.second;
        if (next < before.size() && before[next].first == thread.first) trees += before[next++].second.second;
        if (trees != thread.second.first)
            return thread.first + ": " + std::to_string(trees) + " in trees, " +
                   std::to_string(thread.second.first) + " counted";
    }
    return next == before.size()
               ? ""
               : "a thread line of the earlier trees is not in the report: " + before[next].first;
}
}  // namespace

// Main.run twice, Thread.exit, Main.run twice more (with a callee the first
// tree lacks), Thread.exit again: the second Main.run tree is merged into
// the first one kept, and the report holds only the last tree, as ever.
TEST_F(EarlierTreesTest, ReplacedTreesAreKeptAndMergedByOutermostMethod) {
    sample({{12, kStep}, {3, kRun}}, {144, 146});
    sample({{12, kStep}, {3, kRun}}, {150});
    sample({{5, kTerminated}, {7, kExit}}, {151});
    sample({{30, kWrite}, {4, kRun}}, {153});
    sample({{14, kStep}, {4, kRun}}, {156});
    sample({{5, kTerminated}, {7, kExit}}, {157});

    std::string cpu = report();
    EXPECT_EQ(cpu,
              "AllMethods|0|all|Main.run(()V)|4|0|11|0|\n"
              "AllMethods|1|all|Main.step(()V)|3|3|9|9|12:2,14:1\n"
              "AllMethods|2|all|java.lang.Thread.exit(()V)|2|0|2|0|\n"
              "AllMethods|3|all|jdk.internal.misc.TerminatingThreadLocal.threadTerminated(()V)|2|2|2|2|5:2\n"
              "AllMethods|4|all|Log.write(()V)|1|1|2|2|30:1\n"
              "Thread|worker|157\n"
              "Method|0|worker|Main.run(()V)|4|0|11|0|\n"
              "Method|1|worker|Main.step(()V)|3|3|9|9|12:2,14:1\n"
              "Method|2|worker|java.lang.Thread.exit(()V)|2|0|2|0|\n"
              "Method|3|worker|jdk.internal.misc.TerminatingThreadLocal.threadTerminated(()V)|2|2|2|2|5:2\n"
              "Method|4|worker|Log.write(()V)|1|1|2|2|30:1\n"
              "CallTree|0|worker|java.lang.Thread.exit(()V)|1|1|0\n"
              "begin children\n"
              "CallTree|1|worker|jdk.internal.misc.TerminatingThreadLocal.threadTerminated(()V)|1|1|1\n"
              "begin children\n"
              "end children\n"
              "end children\n");
    std::string earlier = earlierTrees();
    EXPECT_EQ(earlier,
              "Thread|worker|157\n"
              "CallTree|0|worker|Main.run(()V)|4|11|0\n"
              "begin children\n"
              "CallTree|1|worker|Main.step(()V)|3|9|9\n"
              "begin children\n"
              "end children\n"
              "CallTree|1|worker|Log.write(()V)|1|2|2\n"
              "begin children\n"
              "end children\n"
              "end children\n"
              "CallTree|0|worker|java.lang.Thread.exit(()V)|1|1|0\n"
              "begin children\n"
              "CallTree|1|worker|jdk.internal.misc.TerminatingThreadLocal.threadTerminated(()V)|1|1|1\n"
              "begin children\n"
              "end children\n"
              "end children\n");
    EXPECT_EQ(total(rootSamples(cpu)) + total(rootSamples(earlier)), countedSamples(cpu));
}

// The earlier trees are those of the report they came with: a tree replaced
// after the report is in neither until the next one, never in both.
TEST_F(EarlierTreesTest, EarlierTreesAgreeWithTheLastReport) {
    EXPECT_EQ(earlierTrees(), "");
    sample({{12, kStep}, {3, kRun}}, {10, 11});
    std::string cpu = report();
    EXPECT_EQ(earlierTrees(), "");
    sample({{5, kTerminated}, {7, kExit}}, {12});
    EXPECT_EQ(earlierTrees(), "");
    EXPECT_EQ(rootSamples(cpu), (std::map<std::string, long long>{{"Main.run(()V)", 1}}));

    cpu = report();
    std::string earlier = earlierTrees();
    EXPECT_EQ(rootSamples(cpu), (std::map<std::string, long long>{{"java.lang.Thread.exit(()V)", 1}}));
    EXPECT_EQ(rootSamples(earlier), (std::map<std::string, long long>{{"Main.run(()V)", 1}}));
    EXPECT_EQ(earlierTrees(), earlier);

    // A new profile starts with no earlier tree.
    registry().resetThreadStatistics();
    report();
    EXPECT_EQ(earlierTrees(), "");
}

// Many changes among a few outermost methods, some paths deep: every method's
// samples as the outermost one are all there, in the report's tree and the
// earlier ones, each method's under one earlier tree at most.
TEST_F(EarlierTreesTest, EverySampleStaysInExactlyOneTree) {
    const std::vector<std::vector<sim::Frame>> traces{
        {{12, kStep}, {3, kRun}},
        {{5, kTerminated}, {7, kExit}},
        {{30, kWrite}},
        {{30, kWrite}, {12, kStep}, {12, kStep}, {3, kRun}},
        {{7, kExit}, {30, kWrite}},
    };
    const std::vector<std::string> outermost{"Main.run(()V)", "java.lang.Thread.exit(()V)", "Log.write(()V)",
                                             "Main.run(()V)", "Log.write(()V)"};
    std::mt19937 random(7);
    std::map<std::string, long long> expected;
    jlong reading = 100;
    sample(traces[0], {reading, reading + 1});
    expected[outermost[0]] += 1;
    for (int i = 0; i < 300; ++i) {
        size_t pick = random() % traces.size();
        reading += 1 + static_cast<jlong>(random() % 3);
        sample(traces[pick], {reading});
        expected[outermost[pick]] += 1;
    }
    std::string cpu = report();
    std::string earlier = earlierTrees();
    std::map<std::string, long long> roots = rootSamples(cpu);
    for (const auto& root : rootSamples(earlier)) roots[root.first] += root.second;
    EXPECT_EQ(roots, expected);
    EXPECT_EQ(total(roots), countedSamples(cpu));
    EXPECT_EQ(countedSamples(cpu), 301);
    std::vector<std::string> earlierRoots;
    for (const std::string& line : split(earlier, '\n')) {
        std::vector<std::string> fields = fieldsOf(line);
        if (fields.size() == 7 && fields[1] == "0") earlierRoots.push_back(fields[3]);
    }
    EXPECT_LE(earlierRoots.size(), 3u);
    EXPECT_EQ(std::set<std::string>(earlierRoots.begin(), earlierRoots.end()).size(), earlierRoots.size());
}

// The sampler flat out while a thread's outermost method keeps changing and
// the front end fetches the report and the earlier trees: each pair agrees,
// every sample in exactly one of the two.
TEST_F(AgentTest, EarlierTreesAgreeWithTheirReportUnderLoad) {
    ASSERT_EQ(load("0,10,1"), JNI_OK);
    sim::ClassLoadEvent classes(
        sim::objectId(1), "app.Work", "Work.java",
        {{kRun, "run", "()V", 1, 9}, {kStep, "step", "()V", 10, 19}, {kWrite, "write", "()V", 20, 29}});
    vm().deliver(classes.event());
    std::vector<JNIEnv*> switchers;
    for (int t = 0; t < 4; ++t) {
        std::string name = "switcher" + std::to_string(t);
        switchers.push_back(vm().newThread(name));
        vm().deliverThreadStart(switchers.back(), name.c_str());
    }
    const std::vector<std::vector<sim::Frame>> traces{
        {{12, kStep}, {3, kRun}}, {{25, kWrite}, {13, kStep}}, {{26, kWrite}}, {{14, kStep}, {4, kRun}}};
    std::atomic<jlong> cpu{1};
    std::atomic<bool> running{true};
    std::thread changer([&] {
        for (size_t n = 0; running; ++n) {
            for (size_t t = 0; t < switchers.size(); ++t)
                vm().setCallTrace(switchers[t], traces[(n + t) % traces.size()]);
            vm().setCpuTime(cpu.fetch_add(1) * kMs);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    vm().runFreely();

    int pairs = 0;
    std::string problem;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    while (problem.empty() && std::chrono::steady_clock::now() < until) {
        std::string report = text(Java_qelt_trace_Trace_getSamplingData(mainEnv(), nullptr));
        std::string earlier = text(Java_qelt_trace_Trace_getEarlierTrees(mainEnv(), nullptr));
        problem = checkEverySampleInOneTree(report, earlier);
        // The earlier trees keep the report's format: balanced, levelled, counts that add up.
        if (problem.empty()) problem = sim::checkEarlierTrees(earlier);
        ++pairs;
    }
    running = false;
    changer.join();
    std::string report = text(Java_qelt_trace_Trace_getSamplingData(mainEnv(), nullptr));
    std::string earlier = text(Java_qelt_trace_Trace_getEarlierTrees(mainEnv(), nullptr));
    EXPECT_EQ(problem, "") << "pair " << pairs;
    EXPECT_EQ(checkEverySampleInOneTree(report, earlier), "");
    EXPECT_GT(pairs, 1);
    EXPECT_NE(earlier.find("Thread|switcher0|"), std::string::npos) << "no tree started over";
    EXPECT_TRUE(vm().faults().empty()) << vm().faults().front();
}
