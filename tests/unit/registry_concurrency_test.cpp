// Class loads and filter appends race with name look-ups and visibility
// tests, as they do in a running JVM (class-loading threads, the front end,
// the sampler). Meant to run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "agent_fixture.h"
#include "registry/filter_list.h"
#include "registry/jvm_info.h"

using RegistryConcurrencyTest = AgentTest;
using sim::methodId;
using sim::objectId;

TEST_F(RegistryConcurrencyTest, LoadsAndFiltersRaceWithReaders) {
    ASSERT_EQ(load("0"), JNI_OK);
    constexpr int kClasses = 2000;
    constexpr int kFilters = 200;
    std::atomic<bool> writing{true};
    std::atomic<long> resolved{0};

    std::thread loader([&] {
        vm().attachCurrentThread("loader");
        for (int i = 1; i <= kClasses; ++i) {
            std::string name = "pkg.C" + std::to_string(i);
            sim::ClassLoadEvent load(objectId(i), name, "C.java", {{methodId(i), "run", "()V", 1, 2}});
            vm().deliver(load.event());
        }
    });
    std::thread filterer([&] {
        JNIEnv* env = vm().attachCurrentThread("front end");
        for (int i = 0; i < kFilters; ++i) {
            std::string filter = "__M__pkg.C" + std::to_string(kClasses + 1 + i);
            Java_qelt_trace_Trace_setNativeFilters(
                env, nullptr, vm().newByteArray(std::vector<jbyte>(filter.begin(), filter.end())));
        }
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&, r] {
            // One pass at least: on a busy machine a reader may first run once the writers are done.
            do {
                for (int i = 1 + r; i <= kClasses; i += 97) {
                    std::string name = getMethodName(methodId(i));
                    // A name is either the placeholder or the whole display name, never torn.
                    if (name != "???") {
                        ASSERT_EQ(name, "pkg.C" + std::to_string(i) + ".run(()V)");
                        ASSERT_TRUE(isVisibleMethod(methodId(i)));
                        ++resolved;
                    }
                    (void)TJVMInfo::instance()->getClass(objectId(i))->m_Name.size();
                }
            } while (writing);
        });
    }
    loader.join();
    filterer.join();
    writing = false;
    for (auto& reader : readers) reader.join();

    EXPECT_EQ(TJVMInfo::instance()->classCount(), size_t{kClasses});
    EXPECT_EQ(g_Filters.snapshot().size(), size_t{kFilters});
    EXPECT_EQ(getMethodName(methodId(kClasses)), "pkg.C" + std::to_string(kClasses) + ".run(()V)");
    EXPECT_GT(resolved.load(), 0);
}
