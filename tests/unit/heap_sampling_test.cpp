// Heap sampling: the interval as people write it, what each sampled object
// stands for, and the heap reports' estimates over a few sampled records.
#include <gtest/gtest.h>

#include <cmath>

#include "agent/startup.h"
#include "agent_fixture.h"
#include "heap/sample_weight.h"
#include "heap_report_check.h"
#include "heap_scenario.h"
#include "jvmti/objects/sampling_size.h"

namespace {
TEST(SamplingSize, GoodAndBadValues) {
    struct {
        const char* text;
        std::optional<int32_t> bytes;
    } cases[] = {
        {"0", 0},
        {"4096", 4096},
        {"512k", 512 * 1024},
        {"512K", 512 * 1024},
        {"1m", 1 << 20},
        {"1g", 1 << 30},
        {"2147483647", 2147483647},
        {"2g", std::nullopt},
        {"2147483648", std::nullopt},
        {"99999999999999999999k", std::nullopt},
        {"", std::nullopt},
        {"k", std::nullopt},
        {"-1", std::nullopt},
        {"+4", std::nullopt},
        {" 512k", std::nullopt},
        {"512k ", std::nullopt},
        {"512kb", std::nullopt},
        {"512t", std::nullopt},
        {"1.5m", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseSamplingSize(c.text), c.bytes);
    }
}

TEST(SampleWeight, TheObjectsASampleStandsFor) {
    EXPECT_EQ(sampleWeight(24, 0), 1.0);
    EXPECT_EQ(sampleWeight(1 << 30, 0), 1.0);
    // An object of s bytes is sampled with probability 1 - exp(-s / I).
    EXPECT_NEAR(sampleWeight(1024, 1024), 1 / (1 - std::exp(-1.0)), 1e-12);
    EXPECT_NEAR(sampleWeight(24, 512 * 1024), 512 * 1024 / 24.0 + 0.5, 1e-4);  // about I / s + 1/2
    EXPECT_NEAR(sampleWeight(64 << 20, 512 * 1024), 1.0, 1e-12);               // far beyond the interval
    EXPECT_GT(sampleWeight(0, 4096), 4096.0);                                  // taken as one byte
}

TEST(Estimate, SumsAsDoublesAndRoundsWhenRead) {
    TEstimate estimate;
    for (int i = 0; i < 3; ++i) estimate.add(10, 1.4);
    EXPECT_EQ(estimate.count(), 4);  // 4.2, where rounding each would give 3
    EXPECT_EQ(estimate.bytes(), 42);
}

const jobjectID kSmall = sim::objectId(1);
const jobjectID kLarge = sim::objectId(2);
const jmethodID kMake = sim::methodId(1);
const jmethodID kKeep = sim::methodId(2);
constexpr int64_t kInterval = 4096;
}  // namespace

class SampledHeapTest : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        setHeapSamplingInterval(kInterval);
        loadAndInit("2,10,0");
        heap::loadClass(vm(), kSmall, "pkg.Small", {{kMake, "make"}, {kKeep, "keep"}});
        heap::loadClass(vm(), kLarge, "pkg.Large");
    }

    void alloc(uintptr_t n, std::vector<sim::Frame> stack, jobjectID classId, jint size) {
        heap::allocFrom(vm(), mainEnv(), std::move(stack), heap::object(n), classId, 0, size);
    }

    std::string sites(const char* name) {
        jbyteArray report = Java_qelt_trace_Trace_getAllocationSites(mainEnv(), nullptr, bytes(name));
        return report ? text(report) : "(null)";
    }
};

// Three sampled objects of 64 bytes stand for 3 * w(64) = 193.5 objects
// (12384 bytes); one of 64 KiB, 16 times the interval, for itself alone.
TEST_F(SampledHeapTest, TheReportsGiveEstimates) {
    alloc(1, {{1, kMake}, {2, kKeep}}, kSmall, 64);
    alloc(2, {{1, kMake}, {2, kKeep}}, kSmall, 64);
    alloc(3, {{1, kKeep}}, kSmall, 64);
    alloc(4, {}, kLarge, 64 * 1024);
    double w = 1 / -std::expm1(-64.0 / kInterval);
    ASSERT_NEAR(3 * w, 193.5, 0.01);
    std::string histogram = text(Java_qelt_trace_Trace_getHeapInfo(mainEnv(), nullptr, 0));
    EXPECT_EQ(histogram, "pkg.Large 1 65536\npkg.Small 194 12384\n");
    EXPECT_EQ(sim::checkHeapHistogram(histogram), "");
    // keep: 2 w sampled below it through make (129.0), w of its own (64.5,
    // rounded 65): the printed tree adds up from its rounded own figures.
    std::string tree = sites("pkg.Small");
    EXPECT_EQ(tree,
              "??? 194 12384 0 0\n+\n"
              "pkg.Small.keep(()V) 194 12384 65 4128\n+\n"
              "pkg.Small.make(()V) 129 8256 129 8256\n+\n-\n-\n-\n");
    EXPECT_EQ(sim::checkAllocationSites(tree), "");
}

TEST_F(SampledHeapTest, IntervalZeroCountsEveryObjectOnce) {
    setHeapSamplingInterval(0);
    alloc(1, {{1, kMake}}, kSmall, 600);
    alloc(2, {{1, kMake}}, kSmall, 600);
    EXPECT_EQ(text(Java_qelt_trace_Trace_getHeapInfo(mainEnv(), nullptr, 0)), "pkg.Small 2 1200\n");
    EXPECT_EQ(sites("pkg.Small"), "??? 2 1200 0 0\n+\npkg.Small.make(()V) 2 1200 2 1200\n+\n-\n-\n");
}
