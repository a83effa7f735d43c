// The registry's threads: starts, ends, the order of envs and reused envs.
#include <gtest/gtest.h>

#include <algorithm>

#include "agent_fixture.h"
#include "registry/jvm_info.h"
#include "sampling/thread_info.h"

using ThreadRegistryTest = AgentTest;

namespace {
// The ended threads, as the sampling report sees them.
TJVMInfo::TThreadList endedThreads() {
    // The return value is copied before the lock's destructor runs, so callers can inspect the
    // list without holding g_SamplingCS.
    CLocker<TMutex> lock(g_SamplingCS);
    return TJVMInfo::instance()->endedThreads();
}
}  // namespace

TEST_F(ThreadRegistryTest, LiveThreadsComeInAscendingEnvOrder) {
    ASSERT_EQ(load("0"), JNI_OK);
    EXPECT_TRUE(registry().getThreadEnvs().empty());
    std::vector<JNIEnv*> envs{vm().newThread("a"), vm().newThread("b"), vm().newThread("c")};
    std::sort(envs.begin(), envs.end());
    // Starts arrive as largest, smallest, middle, so neither arrival order nor its reverse would
    // match the sorted vector.
    for (JNIEnv* env : {envs[2], envs[0], envs[1]}) vm().deliverThreadStart(env, "t");
    EXPECT_EQ(registry().getThreadEnvs(), envs);
}

TEST_F(ThreadRegistryTest, StartsEndsAndReusedEnvs) {
    ASSERT_EQ(load("0"), JNI_OK);
    JNIEnv* env = vm().newThread("worker");
    vm().deliverThreadStart(env, "first");
    auto first = registry().getThread(env);
    ASSERT_NE(first, nullptr);
    // A repeated start for an env that is still registered must keep the existing record and its
    // name, not replace either.
    vm().deliverThreadStart(env, "again");
    EXPECT_EQ(registry().getThread(env), first);
    EXPECT_EQ(first->m_Name, "first");

    JNIEnv* stranger = vm().newThread("stranger");
    // This env never had a start delivered, so its end must add no ended record and leave the
    // worker's entry as the only one.
    vm().deliverThreadEnd(stranger);
    EXPECT_TRUE(endedThreads().empty());
    EXPECT_EQ(registry().getThread(stranger), nullptr);
    EXPECT_EQ(registry().getThreadEnvs().size(), 1u);

    vm().deliverThreadEnd(env);
    EXPECT_EQ(registry().getThread(env), nullptr);
    EXPECT_TRUE(registry().getThreadEnvs().empty());
    // This must be an ASSERT, because back() on an empty list is undefined.
    ASSERT_EQ(endedThreads().size(), 1u);
    EXPECT_EQ(endedThreads().back(), first);

    // The env is free again: a new thread gets a new record.
    vm().deliverThreadStart(env, "second");
    auto second = registry().getThread(env);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->m_Name, "second");
    // Reusing the env leaves the earlier ended record in place, neither dropped nor duplicated.
    EXPECT_EQ(endedThreads().size(), 1u);
}

TEST_F(ThreadRegistryTest, ThreadWithoutNameGetsAnEmptyName) {
    ASSERT_EQ(load("0"), JNI_OK);
    JNIEnv* env = vm().newThread("x");
    // The name passed to newThread differs from the expected empty string, so falling back to "x"
    // would fail.
    vm().deliverThreadStart(env, nullptr);
    EXPECT_EQ(registry().getThread(env)->m_Name, "");
}
