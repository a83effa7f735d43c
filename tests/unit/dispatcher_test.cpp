// The dispatcher through the simulated JVM: which events it routes, when
// the heap events pass, and the lock a class load waits for.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "agent_fixture.h"
#include "base/handles_and_locks.h"
#include "heap_scenario.h"
#include "registry/jvm_info.h"

using DispatcherTest = AgentTest;

TEST_F(DispatcherTest, ThreadsAndClassesAreRecordedBeforeInitDone) {
    ASSERT_EQ(load("7"), JNI_OK);
    JNIEnv* worker = vm().newThread("worker");
    vm().deliverThreadStart(worker, "worker");
    sim::ClassLoadEvent load(sim::objectId(1), "pkg.A", "A.java", {{sim::methodId(1), "run", "()V", 3, 9}});
    vm().deliver(load.event());
    // Heap events are still held back at this point, while the thread and the class delivered
    // above are already recorded.
    EXPECT_FALSE(heap::heapEventsPass(vm(), mainEnv()));
    EXPECT_NE(registry().getThread(worker), nullptr);
    EXPECT_EQ(registry().getClass(sim::objectId(1))->m_Name, "pkg.A");
    vm().deliverThreadEnd(worker);
    EXPECT_EQ(registry().getThread(worker), nullptr);
}

TEST_F(DispatcherTest, InitDoneOpensTheHeapEventsAndShutDownWithoutAFrontEndLeavesThemOpen) {
    ASSERT_EQ(load("2"), JNI_OK);
    EXPECT_FALSE(heap::heapEventsPass(vm(), mainEnv()));
    vm().deliver(JVMPI_EVENT_JVM_INIT_DONE);
    EXPECT_TRUE(heap::heapEventsPass(vm(), mainEnv()));
    // Without a front end the shut-down flush has nothing to call; the gate stays open.
    vm().deliver(JVMPI_EVENT_JVM_SHUT_DOWN);
    EXPECT_TRUE(heap::heapEventsPass(vm(), mainEnv()));
}

TEST_F(DispatcherTest, EventsNotRoutedChangeNothing) {
    loadAndInit("7,10,0");
    // A thread start with the requested flag added is a different event type and must not be taken
    // for a plain thread start.
    for (jint type : {JVMPI_EVENT_GC_FINISH, JVMPI_EVENT_METHOD_ENTRY, JVMPI_EVENT_GC_START,
                      JVMPI_EVENT_THREAD_START | JVMPI_REQUESTED_EVENT, jint{999}}) {
        JVMPI_Event event{};
        event.event_type = type;
        // A real environment is filled in, so an event routed by mistake as a thread start would
        // register a thread and fail the check below.
        event.u.thread_start.thread_env_id = mainEnv();
        vm().deliver(&event);
    }
    EXPECT_TRUE(registry().getThreadEnvs().empty());
    EXPECT_EQ(registry().classCount(), 0u);
    EXPECT_TRUE(vm().faults().empty());
}

TEST_F(DispatcherTest, ClassLoadWaitsWhileTheLiveObjectLockIsHeld) {
    ASSERT_EQ(load("2"), JNI_OK);
    std::atomic<bool> loaded{false};
    // Declared outside the block so that the join comes after the lock is released; joining inside
    // would wait forever for a loader that waits for the lock.
    std::thread loader;
    {
        CLocker<TMutex> held(g_CSInstances);
        loader = std::thread([&] {
            vm().attachCurrentThread("loader");
            sim::ClassLoadEvent load(sim::objectId(7), "pkg.B", "B.java", {});
            vm().deliver(load.event());
            loaded = true;
        });
        // The pause gives the loader time to reach the lock. On a slow machine it may not get
        // there, but then loaded is still false, so the test cannot fail by timing.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(loaded);
    }
    loader.join();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(registry().getClass(sim::objectId(7))->m_Name, "pkg.B");
}
