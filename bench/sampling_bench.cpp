// The sampler's accounting of one trace, and the sampling report, measured
// through the simulated JVM.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "agent/entry_points.h"
#include "base/handles_and_locks.h"
#include "registry/jvm_info.h"
#include "sampling/thread_info.h"
#include "sim_jvm.h"

namespace {
// Method ids 1 to 1000 are registered, and the traces below keep within that range: the 50-frame
// one ends at 148, and fillTree's modulo gives at most 2 + 998 = 1000.
constexpr int kMethods = 1000;

struct Agent {
    sim::SimJvm* jvm;
    JNIEnv* main;
    std::unique_ptr<sim::ClassLoadEvent> classes;
};

// Built on the first call and never deleted, so the benchmarks here share one agent and one thread
// registry. What one of them registers is still there for the next.
Agent& agent() {
    static Agent* made = [] {
        auto* a = new Agent();
        sim::resetAgent();
        a->jvm = &sim::SimJvm::create({true, false});
        a->main = a->jvm->attachCurrentThread("main");
        JVM_OnLoad(a->jvm->vm(), const_cast<char*>("0,10,0"), nullptr);
        std::vector<sim::MethodSpec> methods;
        for (int i = 1; i <= kMethods; ++i)
            methods.push_back(
                {sim::methodId(i), "method" + std::to_string(i), "(Ljava/lang/String;)V", i, i + 5});
        a->classes = std::make_unique<sim::ClassLoadEvent>(sim::objectId(1), "com.example.app.Service",
                                                           "Service.java", methods);
        a->jvm->deliver(a->classes->event());
        a->jvm->setCpuTime(5000000);
        return a;
    }();
    return *made;
}

// The thread info is built straight from a hand-filled start event and belongs to the caller. It
// bypasses the registry, so its samples never show up in the sampling report.
std::unique_ptr<TThreadInfo> newThread(JNIEnv* env, const char* name) {
    JVMPI_Event start{};
    start.u.thread_start.thread_name = const_cast<char*>(name);
    start.u.thread_start.thread_env_id = env;
    return std::make_unique<TThreadInfo>(&start);
}

void BM_HandleTrace50Frames(benchmark::State& state) {
    Agent& a = agent();
    auto thread = newThread(a.main, "worker");
    std::vector<JVMPI_CallFrame> frames;
    // Ids run 1, 4, 7 up to 148, so no method repeats and the trace is one straight path of 50
    // distinct calls. Frame 0 is the innermost.
    for (int i = 0; i < 50; ++i) frames.push_back({100 + i, sim::methodId(1 + i * 3)});
    JVMPI_CallTrace trace{a.main, 50, frames.data()};
    {
        CLocker<TMutex> lock(g_SamplingCS);
        thread->handleTrace(trace);  // the tree exists: later samples walk it
    }
    for (auto _ : state) {
        // The lock is inside the timed loop, so each figure includes one uncontended lock and
        // unlock besides the accounting.
        CLocker<TMutex> lock(g_SamplingCS);
        thread->handleTrace(trace);
    }
    // One item is one whole trace, not one frame.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandleTrace50Frames);

// A deep recursion: 999 frames of one method under the thread's outermost.
void BM_HandleTrace1000RecursiveFrames(benchmark::State& state) {
    Agent& a = agent();
    auto thread = newThread(a.main, "worker");
    std::vector<JVMPI_CallFrame> frames(999, JVMPI_CallFrame{102, sim::methodId(2)});
    // The outermost frame goes last. It has to be added before the trace is set up, because
    // push_back may move the array that the trace points into.
    frames.push_back({1, sim::methodId(1)});
    JVMPI_CallTrace trace{a.main, static_cast<jint>(frames.size()), frames.data()};
    {
        CLocker<TMutex> lock(g_SamplingCS);
        thread->handleTrace(trace);
    }
    for (auto _ : state) {
        CLocker<TMutex> lock(g_SamplingCS);
        thread->handleTrace(trace);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandleTrace1000RecursiveFrames);

// A tree of 10 children per node, 4 levels below the root: 11111 nodes.
void fillTree(TThreadInfo& thread, int seed) {
    // The caller holds g_SamplingCS. Each path number is one trace, its four decimal digits
    // choosing the child at each level, and the frames are filled from the outermost (index 4)
    // inwards. With seed 0, path 4725 gives methods 6, 19, 24 and 37 below method 1. Adding level
    // * 10 keeps the ids of different levels apart, and the seed shifts them from thread to
    // thread.
    std::vector<JVMPI_CallFrame> frames(5);
    for (int path = 0; path < 10000; ++path) {
        int digits[4] = {path / 1000, path / 100 % 10, path / 10 % 10, path % 10};
        frames[4] = {1, sim::methodId(1 + seed % 7)};
        for (int level = 0; level < 4; ++level)
            frames[3 - level] = {level,
                                 sim::methodId(2 + (seed + level * 10 + digits[level]) % (kMethods - 1))};
        JVMPI_CallTrace trace{nullptr, 5, frames.data()};
        thread.handleTrace(trace);
    }
}

void BM_SamplingReport100Threads(benchmark::State& state) {
    Agent& a = agent();
    TJVMInfo& registry = *TJVMInfo::instance();
    // The library may call this function several times while it settles on an iteration count.
    // Without the flag each call would add another 100 threads to the shared registry and the
    // report would keep growing.
    static bool filled = false;
    size_t nodes = 0;
    if (!filled) {
        for (int t = 0; t < 100; ++t) {
            JNIEnv* env = a.jvm->newThread("worker-" + std::to_string(t));
            // The start event must come first: it registers the thread, and the lookup below is
            // dereferenced without a check.
            a.jvm->deliverThreadStart(env, ("worker-" + std::to_string(t)).c_str());
            CLocker<TMutex> lock(g_SamplingCS);
            fillTree(*registry.getThread(env), t);
        }
        filled = true;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        // Called without g_SamplingCS held, unlike the direct tree accesses around it.
        jbyteArray report = Java_qelt_trace_Trace_getSamplingData(a.main, nullptr);
        bytes = static_cast<size_t>(a.main->GetArrayLength(report));
        benchmark::DoNotOptimize(report);
    }
    {
        // Nodes are counted after the timed loop, over all live threads, roots included. An
        // explicit stack replaces recursion, and the lock must stay held throughout because the
        // stack holds pointers into the child containers.
        CLocker<TMutex> lock(g_SamplingCS);
        for (const auto& entry : registry.liveThreads()) {
            std::vector<const TMethodCallItem*> open{&entry.second->m_Root};
            while (!open.empty()) {
                const TMethodCallItem* node = open.back();
                open.pop_back();
                ++nodes;
                for (const auto& child : node->m_Children) open.push_back(&child);
            }
        }
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["report_bytes"] = static_cast<double>(bytes);
    // The rate is nodes per second and kInvert turns it into seconds per node, which the library
    // prints with a unit prefix. With about 1.1 million nodes, a report of 100 ms comes out near
    // 90n.
    state.counters["ns_per_node"] =
        benchmark::Counter(static_cast<double>(nodes) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes));
}
BENCHMARK(BM_SamplingReport100Threads)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
