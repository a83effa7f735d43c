// The heap side of the agent under load, through the simulated JVM: the
// OBJECT_ALLOC and OBJECT_FREE handling against a table of a million live
// objects, the two heap reports over such a table, and the resident memory
// a live object costs. Times include the simulated JVM's own share (its
// GetEnv and its scripted GetCallTrace); its call log is off.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "agent/entry_points.h"
#include "sim_jvm.h"

namespace {
constexpr int kLiveObjects = 1000000;
constexpr int kClasses = 40;
constexpr int kDepth = 10;

jobjectID classId(int n) {
    return sim::objectId(1 + static_cast<uintptr_t>(n));
}

// Object ids grow like bump-allocated addresses.
jobjectID objectId(int64_t n) {
    return sim::objectId(1000 + static_cast<uintptr_t>(n));
}

// A fresh agent on a fresh simulated JVM, with kClasses classes loaded.
JNIEnv* startAgent(const char* options) {
    sim::resetAgent();
    sim::SimJvm& vm = sim::SimJvm::create({true, false});
    JNIEnv* env = vm.attachCurrentThread("main");
    JVM_OnLoad(vm.vm(), const_cast<char*>(options), nullptr);
    vm.deliver(JVMPI_EVENT_JVM_INIT_DONE);
    vm.logCallTraces(false);
    for (int n = 0; n < kClasses; ++n) {
        std::string name = "bench.Class" + std::to_string(n);
        sim::MethodSpec method{sim::methodId(static_cast<uintptr_t>(n + 1)), std::string("make"), "()V", 1,
                               9};
        sim::ClassLoadEvent event(classId(n), name, name + ".java", {method});
        vm.deliver(event.event());
    }
    return env;
}

// A 10-frame stack: a common outer part, then one of eight methods per level,
// so that a million traces fall on a few thousand paths.
std::vector<sim::Frame> stackOf(uint32_t path) {
    std::vector<sim::Frame> frames(kDepth);
    for (int level = 0; level < kDepth; ++level) {
        uint32_t choice = level >= 7 ? 0 : (path >> (3 * level)) & 7;
        frames[static_cast<size_t>(level)] = {10 + level, sim::methodId(100 + level * 8 + choice)};
    }
    return frames;
}

long residentBytes() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// kLiveObjects objects of random classes and codes, each on one of `paths`
// random paths (with one path, the trace is scripted once).
void fillTable(JNIEnv* env, uint32_t paths) {
    sim::SimJvm& vm = sim::SimJvm::current();
    std::mt19937 random(42);
    vm.setCallTrace(env, stackOf(0));
    for (int n = 0; n < kLiveObjects; ++n) {
        if (paths > 1) vm.setCallTrace(env, stackOf(static_cast<uint32_t>(random()) % paths));
        jint code = random() % 4 == 0 ? JVMPI_CHAR : 0;
        vm.deliverAlloc(env, objectId(n), classId(static_cast<int>(random() % kClasses)), code,
                        16 + static_cast<jint>(random() % 64));
    }
}

// The table of BM_AllocAndFree: a million objects with the same 10-frame
// trace, built once, however many times the benchmark is run.
std::vector<jobjectID>& churnTable(JNIEnv*& env) {
    static JNIEnv* tableEnv = nullptr;
    static std::vector<jobjectID> live;
    if (!tableEnv) {
        tableEnv = startAgent("2,10,0");
        sim::SimJvm::current().setCallTrace(tableEnv, stackOf(0));
        live.reserve(kLiveObjects);
        for (int n = 0; n < kLiveObjects; ++n) {
            sim::SimJvm::current().deliverAlloc(tableEnv, objectId(n), classId(n % kClasses), 0, 24);
            live.push_back(objectId(n));
        }
    }
    env = tableEnv;
    return live;
}

// Which live object each step frees, while it allocates a new one at the top
// of the id range: the new one itself (it dies young, as most objects do),
// the oldest one (a sliding window), one in 16 in ascending id order (a
// collector sweeping the heap), or a random one (no locality at all).
enum TFreePattern { kFreeNewest, kFreeOldest, kFreeSweep, kFreeRandom };

// The index in the live list of the next object to free, for patterns other
// than kFreeNewest. Kept across runs, like the table.
size_t nextVictim(TFreePattern pattern, size_t liveCount) {
    static size_t oldest = 0;
    static size_t sweep = 0;
    static std::mt19937 random(1);
    switch (pattern) {
        case kFreeOldest:
            return oldest++ % liveCount;
        case kFreeSweep:
            // Each pass starts one further on, so no object stays for ever.
            sweep = sweep + 16 < liveCount ? sweep + 16 : (sweep + 17) % 16;
            return sweep;
        default:
            return random() % liveCount;
    }
}

// Each step allocates one object and frees one, so the table stays at a
// million objects and the slot of the freed trace is the next one handed out.
void BM_AllocAndFree(benchmark::State& state) {
    JNIEnv* env = nullptr;
    std::vector<jobjectID>& live = churnTable(env);
    sim::SimJvm& vm = sim::SimJvm::current();
    auto pattern = static_cast<TFreePattern>(state.range(0));
    static int64_t next = kLiveObjects;
    for (auto _ : state) {
        jobjectID fresh = objectId(next++);
        vm.deliverAlloc(env, fresh, classId(0), 0, 24);
        if (pattern == kFreeNewest) {
            vm.deliverFree(fresh);
            continue;
        }
        size_t index = nextVictim(pattern, live.size());
        vm.deliverFree(live[index]);
        live[index] = fresh;
    }
}
BENCHMARK(BM_AllocAndFree)
    ->ArgName("free_newest_oldest_sweep_random")
    ->Arg(kFreeNewest)
    ->Arg(kFreeOldest)
    ->Arg(kFreeSweep)
    ->Arg(kFreeRandom)
    ->Unit(benchmark::kNanosecond)
    ->MinTime(2.0);

void BM_HeapInfo(benchmark::State& state) {
    JNIEnv* env = startAgent("2,10,0");
    fillTable(env, 4096);
    for (auto _ : state) benchmark::DoNotOptimize(Java_qelt_trace_Trace_getHeapInfo(env, nullptr, 0));
    state.counters["per_object"] = benchmark::Counter(
        kLiveObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HeapInfo)->Iterations(50)->Unit(benchmark::kMillisecond);

// Every live object is of the type asked for, so all of them are merged.
void BM_AllocationSites(benchmark::State& state) {
    JNIEnv* env = startAgent("2,10,0");
    sim::SimJvm& vm = sim::SimJvm::current();
    std::mt19937 random(42);
    for (int n = 0; n < kLiveObjects; ++n) {
        vm.setCallTrace(env, stackOf(static_cast<uint32_t>(random()) % 4096));
        vm.deliverAlloc(env, objectId(n), classId(0), 0, 16 + static_cast<jint>(random() % 64));
    }
    std::string name = "bench.Class0";
    jbyteArray argument = vm.newByteArray(std::vector<jbyte>(name.begin(), name.end()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Java_qelt_trace_Trace_getAllocationSites(env, nullptr, argument));
    }
    state.counters["per_object"] = benchmark::Counter(
        kLiveObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AllocationSites)->Iterations(20)->Unit(benchmark::kMillisecond);

// The resident growth for a million live objects with traces of the default
// depth, and the time per allocation while the table and the pool grow to
// that size (each 10000th allocation grows the pool, after a check of every
// stored trace). Run in a process of its own (this program started again), so
// that no memory freed earlier is there to be reused.
int measureResidentGrowth() {
    JNIEnv* env = startAgent("2");  // the default depth
    long before = residentBytes();
    auto start = std::chrono::steady_clock::now();
    fillTable(env, 1);
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    std::printf("%f %f\n", static_cast<double>(residentBytes() - before) / kLiveObjects, ns / kLiveObjects);
    return 0;
}

const char kResidentChild[] = "--resident-growth";

void BM_ResidentBytesPerLiveObject(benchmark::State& state) {
    double perObject = 0, growingNs = 0;
    for (auto _ : state) {
        std::string command = std::string("/proc/") + std::to_string(getpid()) + "/exe " + kResidentChild;
        FILE* child = popen(command.c_str(), "r");
        if (!child || std::fscanf(child, "%lf %lf", &perObject, &growingNs) != 2) {
            state.SkipWithError("the measuring process gave no figures");
        }
        if (child) pclose(child);
    }
    state.counters["bytes_per_object"] = perObject;
    state.counters["growing_alloc_ns"] = growingNs;
}
BENCHMARK(BM_ResidentBytesPerLiveObject)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == kResidentChild) return measureResidentGrowth();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
