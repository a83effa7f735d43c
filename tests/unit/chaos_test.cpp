// Every route of the agent at once, for a bounded time: threads starting and
// ending, classes loading and moving, objects allocated with traces and
// freed, the sampler flat out, monitor waits with their object dumps, and
// the front end fetching all three reports and appending filters. Meant for
// ThreadSanitizer as much as for the invariants checked here.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "agent_fixture.h"
#include "heap_report_check.h"
#include "sampling_report_check.h"

using sim::methodId;
using sim::objectId;

namespace {
constexpr int kMethods = 64;
// Far above the object ids, which are drawn from 1 to 50000, so an object and a class never share
// an id.
constexpr uintptr_t kClassBase = 1000000;
constexpr auto kRunTime = std::chrono::milliseconds(2000);

// Line numbers run from 0 to 199 and method ids from 1 to 64. The loader registers ids from the
// same range, so a frame may name a method that is not registered yet.
std::vector<sim::Frame> randomStack(std::mt19937& random, int depth) {
    std::vector<sim::Frame> frames;
    for (int i = 0; i < depth; ++i)
        frames.push_back({static_cast<jint>(random() % 200), methodId(1 + random() % kMethods)});
    return frames;
}

// Holds the worker threads and the state they share. A test spawns its workers and then calls
// runAll, which must happen before the fixture goes away: destroying a std::thread that is still
// joinable terminates the process.
class ChaosTest : public AgentTest {
protected:
    // Runs `body` on a new attached thread until the time is up; counts rounds.
    void spawn(const std::string& name, std::function<void(JNIEnv*, std::mt19937&)> body) {
        // The name and the body are copied into the thread, because spawn returns, and its
        // arguments end, while the thread is still running.
        m_Threads.emplace_back([this, name, body] {
            JNIEnv* env = vm().attachCurrentThread(name);
            // Seeding from the name gives each thread its own sequence of choices; only the
            // interleaving differs between runs with the same standard library.
            std::mt19937 random(static_cast<unsigned>(std::hash<std::string>()(name)));
            // The flag is read only between rounds, so a body that blocks would keep runAll
            // waiting in join.
            while (!m_Stop) {
                body(env, random);
                ++m_Operations;
            }
        });
    }

    void runAll() {
        std::this_thread::sleep_for(kRunTime);
        m_Stop = true;
        for (auto& thread : m_Threads) thread.join();
    }

    void noteProblem(const std::string& what) {
        if (what.empty()) return;
        std::lock_guard<std::mutex> guard(m_ProblemLock);
        // Only the first problem is kept, since later ones may just follow from it. An empty
        // string means that a check passed.
        if (m_Problem.empty()) m_Problem = what;
    }

    std::atomic<bool> m_Stop{false};
    std::atomic<long> m_Operations{0};
    std::atomic<jlong> m_CpuMillis{1};
    std::vector<std::thread> m_Threads;
    std::mutex m_ProblemLock;
    std::string m_Problem;
};

std::string textOf(jbyteArray array) {
    if (!array) return "";
    std::vector<jbyte> bytes = sim::SimJvm::bytesOf(array);
    return std::string(bytes.begin(), bytes.end());
}
}  // namespace

TEST_F(ChaosTest, EveryRouteAtOnce) {
    ASSERT_EQ(load("7,8,1"), JNI_OK);
    vm().waitUntilParked();
    vm().logCallTraces(false);
    vm().deliver(JVMPI_EVENT_JVM_INIT_DONE);
    vm().setCpuTime(0);
    vm().runFreely();
    ::testing::internal::CaptureStdout();  // the monitor-wait lines

    spawn("loader", [&](JNIEnv*, std::mt19937& random) {
        // Ids repeat within a class and across classes, so loads also take methods over from other
        // classes and hit class ids that are already registered.
        std::vector<sim::MethodSpec> methods;
        for (int m = 0; m < 4; ++m) {
            uintptr_t id = 1 + random() % kMethods;
            methods.push_back({methodId(id), "m" + std::to_string(id), "(I)V", 1, 9});
        }
        uintptr_t classNumber = kClassBase + random() % 32;
        // 1000000 is a multiple of 32, so the names run from pkg.C0 to pkg.C31, the same range the
        // front end asks for below.
        sim::ClassLoadEvent load(objectId(classNumber), "pkg.C" + std::to_string(classNumber % 32), "C.java",
                                 methods);
        vm().deliver(load.event());
        // Both ends come from the same 32 ids, so a class may move onto another one, onto itself,
        // or from an id that holds no class.
        vm().deliverMove(objectId(kClassBase + random() % 32), objectId(kClassBase + random() % 32));
        vm().deliverMove(objectId(1 + random() % 50000), objectId(1 + random() % 50000));
    });
    for (int a = 0; a < 2; ++a) {
        spawn("allocator" + std::to_string(a), [&](JNIEnv* env, std::mt19937& random) {
            vm().setCallTrace(env, randomStack(random, 1 + random() % 12));
            jint codes[] = {0, 2, 5, 10, 11};
            vm().deliverAlloc(env, objectId(1 + random() % 50000), objectId(kClassBase + random() % 32),
                              codes[random() % 5], static_cast<jint>(16 + random() % 4000));
            // The id is drawn independently of the allocation above, so most frees name some other
            // object, or one that was never allocated.
            vm().deliverFree(objectId(1 + random() % 50000));
        });
    }
    spawn("starter", [&](JNIEnv*, std::mt19937& random) {
        JNIEnv* started = vm().newThread("short-lived");
        vm().setCallTrace(started, randomStack(random, 1 + random() % 20));
        vm().deliverThreadStart(started, "short|lived");
        // The sampler's CPU time only grows.
        vm().setCpuTime(m_CpuMillis.fetch_add(1 + random() % 3) * 1000000);
        std::this_thread::yield();
        vm().deliverThreadEnd(started);
        vm().markEnded(started);
    });
    spawn("waiter", [&](JNIEnv* env, std::mt19937& random) {
        // The body runs once per round, but the thread may announce its start only once, hence a
        // flag that outlives the round.
        static thread_local bool started = false;
        if (!started) {
            vm().setCallTrace(env, randomStack(random, 5));
            vm().deliverThreadStart(env, "waiter");
            started = true;
        }
        JVMPI_Event wait{};
        wait.event_type = random() % 2 ? JVMPI_EVENT_MONITOR_WAIT : JVMPI_EVENT_MONITOR_WAITED;
        wait.env_id = env;
        wait.u.monitor_wait.object = objectId(1 + random() % 50000);
        // The object needs its class before the event goes out, because handling a wait asks for
        // an object dump.
        vm().setObjectClass(wait.u.monitor_wait.object, objectId(kClassBase + random() % 32));
        vm().deliver(&wait);
    });
    spawn("front end", [&](JNIEnv* env, std::mt19937& random) {
        noteProblem(sim::checkSamplingReport(textOf(Java_qelt_trace_Trace_getSamplingData(env, nullptr))));
        std::string heap = textOf(Java_qelt_trace_Trace_getHeapInfo(env, nullptr, 0));
        noteProblem(sim::checkHeapHistogram(heap));
        std::string type = "pkg.C" + std::to_string(random() % 32) + (random() % 2 ? "[]" : "");
        std::string typeBytes = random() % 4 ? type : "int[]";
        jbyteArray sites = Java_qelt_trace_Trace_getAllocationSites(
            env, nullptr, vm().newByteArray(std::vector<jbyte>(typeBytes.begin(), typeBytes.end())));
        // No answer is accepted here, since the type drawn may have no recorded allocations at the
        // moment.
        if (sites) noteProblem(sim::checkAllocationSites(textOf(sites)));
        // Filters are appended and never removed here, so only about one round in fifty adds one.
        if (random() % 50 == 0) {
            std::string filter =
                "__M__pkg.C" + std::to_string(random() % 32) + ".m" + std::to_string(random() % 64);
            Java_qelt_trace_Trace_setNativeFilters(
                env, nullptr, vm().newByteArray(std::vector<jbyte>(filter.begin(), filter.end())));
        }
    });
    runAll();
    // Fetched after runAll has joined the workers, so that the waiter no longer prints. The join
    // also lets m_Problem be read below without its lock.
    std::string printed = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(m_Problem, "");
    JNIEnv* env = mainEnv();
    EXPECT_EQ(sim::checkSamplingReport(textOf(Java_qelt_trace_Trace_getSamplingData(env, nullptr))), "");
    EXPECT_EQ(sim::checkHeapHistogram(textOf(Java_qelt_trace_Trace_getHeapInfo(env, nullptr, 0))), "");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(vm().faults().empty()) << vm().faults().front();
    EXPECT_NE(printed.find("wait"), std::string::npos);
    // Guards against a run that passes because the threads hardly did anything.
    EXPECT_GT(m_Operations.load(), 100);
    std::printf("chaos: %ld operations in %lld ms\n", m_Operations.load(),
                static_cast<long long>(kRunTime.count()));
}
