// The ages of live objects by allocation site through getAllocationSiteAges:
// the site tree as getAllocationSites gives it, and beside it the same tree
// counting only the objects at least each asked-for age old.
#include <gtest/gtest.h>

#include "agent/startup.h"
#include "agent_fixture.h"
#include "base/tick_count.h"
#include "heap_scenario.h"

namespace {
const jobjectID kS = sim::objectId(1);
const jmethodID kA = sim::methodId(1);
const jmethodID kM = sim::methodId(2);
const jmethodID kC = sim::methodId(3);
constexpr int64_t kMinute = 60 * 1000;
constexpr int64_t kHour = 60 * kMinute;

struct Report {
    std::string sites;
    std::string ages;
};
}  // namespace

class SiteAgesTest : public AgentTest {
protected:
    void start() {
        loadAndInit("2,10,0");
        heap::loadClass(vm(), kS, "pkg.S", {{kA, "a"}, {kM, "m"}, {kC, "c"}});
    }

    // An object allocated at the stack (innermost first), `age` ms ago.
    void alloc(uintptr_t n, std::vector<sim::Frame> stack, jint size, int64_t age) {
        heap::allocFrom(vm(), mainEnv(), std::move(stack), heap::object(n), kS, 0, size);
        heap::liveRecord(heap::object(n))->m_BirthTime = GetTickCount64() - age;
    }

    // The reply split at its length line; the length must fit the text.
    std::optional<Report> report(jbyteArray type, jlongArray ages) {
        jbyteArray reply = Java_qelt_trace_Trace_getAllocationSiteAges(mainEnv(), nullptr, type, ages);
        if (!reply) return std::nullopt;
        std::string all = text(reply);
        size_t newline = all.find('\n');
        EXPECT_NE(newline, std::string::npos);
        size_t length = std::stoul(all.substr(0, newline));
        EXPECT_LE(newline + 1 + length, all.size());
        return Report{all.substr(newline + 1, length), all.substr(newline + 1 + length)};
    }
    std::optional<Report> report(const std::vector<jlong>& ages) {
        return report(bytes("pkg.S"), vm().newLongArray(ages));
    }
    std::string sites() { return text(Java_qelt_trace_Trace_getAllocationSites(mainEnv(), nullptr, bytes("pkg.S"))); }
};

TEST_F(SiteAgesTest, EachNodeCountsWhatIsAtLeastEachAgeOld) {
    start();
    alloc(1, {{1, kM}, {1, kA}}, 16, 2 * kMinute);
    alloc(2, {{1, kM}, {1, kA}}, 16, 0);
    alloc(3, {{1, kC}, {1, kA}}, 40, 2 * kHour);
    alloc(4, {{1, kA}}, 8, kMinute);  // exactly a minute old: counts for the minute
    std::optional<Report> got = report({kMinute, kHour});
    ASSERT_TRUE(got);
    EXPECT_EQ(got->sites, sites());
    EXPECT_EQ(got->ages,
              "ages 60000 3600000\n"
              "??? 3 64 0 0 1 40 0 0\n+\n"
              "pkg.S.a(()V) 3 64 1 8 1 40 0 0\n+\n"
              "pkg.S.m(()V) 1 16 1 16 0 0 0 0\n+\n-\n"
              "pkg.S.c(()V) 1 40 1 40 1 40 1 40\n+\n-\n-\n-\n");
}

// With a sampled heap each record stands for many objects: at age 0 every
// object counts, so the ages tree gives the site tree's own estimates.
TEST_F(SiteAgesTest, AgesOfASampledHeapAreWeightedAsItsCounts) {
    setHeapSamplingInterval(4096);
    start();
    alloc(1, {{1, kM}, {1, kA}}, 64, 0);
    alloc(2, {{1, kM}, {1, kA}}, 64, 5 * kMinute);
    alloc(3, {{1, kA}}, 64, 5 * kMinute);
    alloc(4, {{1, kC}}, 100000, 5 * kMinute);
    std::optional<Report> got = report({0, kMinute});
    ASSERT_TRUE(got);
    // w(64) = 64.5 (rounded 65, 4128 bytes); m holds two such records
    // (129), one of them old; the 100000-byte object stands for itself.
    EXPECT_EQ(got->sites,
              "??? 195 112384 0 0\n+\n"
              "pkg.S.a(()V) 194 12384 65 4128\n+\n"
              "pkg.S.m(()V) 129 8256 129 8256\n+\n-\n-\n"
              "pkg.S.c(()V) 1 100000 1 100000\n+\n-\n-\n");
    EXPECT_EQ(got->ages,
              "ages 0 60000\n"
              "??? 195 112384 0 0 131 108256 0 0\n+\n"
              "pkg.S.a(()V) 194 12384 65 4128 130 8256 65 4128\n+\n"
              "pkg.S.m(()V) 129 8256 129 8256 65 4128 65 4128\n+\n-\n-\n"
              "pkg.S.c(()V) 1 100000 1 100000 1 100000 1 100000\n+\n-\n-\n");
}

TEST_F(SiteAgesTest, NoAgesNoTypeAndNullArguments) {
    start();
    EXPECT_FALSE(report(bytes("pkg.S"), vm().newLongArray({kMinute})));  // no live object
    alloc(1, {{1, kA}}, 8, 0);
    EXPECT_FALSE(report(nullptr, vm().newLongArray({kMinute})));
    EXPECT_FALSE(report(bytes("pkg.Nothing"), vm().newLongArray({kMinute})));
    for (jlongArray none : {static_cast<jlongArray>(nullptr), vm().newLongArray({})}) {
        std::optional<Report> got = report(bytes("pkg.S"), none);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->sites, sites());
        EXPECT_EQ(got->ages, "ages\n???\n+\npkg.S.a(()V)\n+\n-\n-\n");
    }
}
