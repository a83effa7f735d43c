// Source lines through the line cache: each method's own lines, whatever
// methods the calling thread met before (a thread keeps far fewer tables
// than this test's methods), and each table fetched from JVMTI once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "host_stand_in.h"
#include "jvmti/stacks/line_cache.h"

namespace {
constexpr uintptr_t kFirstMethod = 0x5a1e0000;  // ids no other test shows the process-wide cache
constexpr int kMethods = 1000;

std::atomic<int> g_Fetches{0};

jmethodID method(int n) {
    return reinterpret_cast<jmethodID>(kFirstMethod + 8 * static_cast<uintptr_t>(n));
}

jvmtiError JNICALL allocate(jvmtiEnv*, jlong size, unsigned char** memory) {
    *memory = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    return JVMTI_ERROR_NONE;
}

jvmtiError JNICALL deallocate(jvmtiEnv*, unsigned char* memory) {
    std::free(memory);
    return JVMTI_ERROR_NONE;
}

// Method n: line 10n from location 0, 10n + 1 from location 5.
jvmtiError JNICALL lineTable(jvmtiEnv* env, jmethodID asked, jint* count, jvmtiLineNumberEntry** rows) {
    auto n = static_cast<jint>((reinterpret_cast<uintptr_t>(asked) - kFirstMethod) / 8);
    allocate(env, 2 * sizeof(jvmtiLineNumberEntry), reinterpret_cast<unsigned char**>(rows));
    (*rows)[0] = {0, 10 * n};
    (*rows)[1] = {5, 10 * n + 1};
    *count = 2;
    g_Fetches.fetch_add(1);
    return JVMTI_ERROR_NONE;
}

// Every method's two lines, in the given direction.
void expectAllLines(bool forward) {
    for (int i = 0; i < kMethods; ++i) {
        int n = forward ? i : kMethods - 1 - i;
        ASSERT_EQ(frameLine(method(n), 0), 10 * n) << n;
        ASSERT_EQ(frameLine(method(n), 7), 10 * n + 1) << n;
    }
}
}  // namespace

TEST(HostLineCache, EachMethodKeepsItsOwnLinesOnEveryThread) {
    THostStandIn host;
    host.table.Allocate = allocate;
    host.table.Deallocate = deallocate;
    host.table.GetLineNumberTable = lineTable;
    host.install(nullptr);
    expectAllLines(true);
    expectAllLines(false);
    std::thread other([] { expectAllLines(false); });
    other.join();
    EXPECT_EQ(g_Fetches.load(), kMethods);
    host.restore();
}
