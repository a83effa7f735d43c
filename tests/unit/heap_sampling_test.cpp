// Heap sampling: the interval as people write it, what each sampled object
// stands for, and the heap reports' estimates over a few sampled records.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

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

// Sampling simulated as the JVM does it: points a mean interval of bytes
// apart over the objects laid end to end; an object a point falls in is
// recorded. Over 2,000 seeded runs, the variance sums must estimate the
// estimates' true variance without bias, and the interval of two standard
// errors must cover the truth about 95% of the time. The objects are of
// sizes below, near and above the interval, so a variance term of w^2 in
// place of w(w - 1) shows (at 2 KiB, w is 2.5).
TEST(Estimate, VarianceSumsMatchASimulatedPoissonSampling) {
    constexpr int64_t kInterval = 4096;
    struct Kind {
        int64_t size;
        int count;
    };
    const Kind kinds[] = {{24, 4000}, {2048, 200}, {64 * 1024, 5}};
    double trueCount = 0, trueBytes = 0;
    for (const Kind& kind : kinds) {
        trueCount += kind.count;
        trueBytes += static_cast<double>(kind.size) * kind.count;
    }
    constexpr int kRuns = 2000;
    std::mt19937_64 random(20270105);
    std::exponential_distribution<double> gap(1.0 / kInterval);
    int countCovered = 0, bytesCovered = 0;
    double countSum = 0, countSquares = 0, varianceSum = 0;
    for (int run = 0; run < kRuns; ++run) {
        TEstimate estimate;
        double nextPoint = gap(random), start = 0;
        for (const Kind& kind : kinds) {
            for (int i = 0; i < kind.count; ++i) {
                double end = start + static_cast<double>(kind.size);
                if (nextPoint < end) {
                    estimate.add(kind.size, sampleWeight(kind.size, kInterval));
                    while (nextPoint < end) nextPoint += gap(random);
                }
                start = end;
            }
        }
        double count = static_cast<double>(estimate.count());
        countCovered += std::abs(count - trueCount) <= 2 * std::sqrt(estimate.countVariance());
        bytesCovered += std::abs(static_cast<double>(estimate.bytes()) - trueBytes) <=
                        2 * std::sqrt(estimate.bytesVariance());
        countSum += count;
        countSquares += count * count;
        varianceSum += estimate.countVariance();
    }
    double mean = countSum / kRuns;
    double spread = countSquares / kRuns - mean * mean;
    EXPECT_NEAR(mean, trueCount, 0.02 * trueCount);
    EXPECT_NEAR(varianceSum / kRuns, spread, 0.12 * spread);
    EXPECT_GE(countCovered, kRuns * 88 / 100);
    EXPECT_LE(countCovered, kRuns * 99 / 100);
    EXPECT_GE(bytesCovered, kRuns * 88 / 100);
    EXPECT_LE(bytesCovered, kRuns * 99 / 100);
}

TEST(Estimate, EveryObjectRecordedHasNoSamplingError) {
    TEstimate estimate;
    for (int i = 0; i < 5; ++i) estimate.add(100, sampleWeight(100, 0));
    EXPECT_EQ(estimate.samples(), 5);
    EXPECT_EQ(estimate.countVariance(), 0.0);
    EXPECT_EQ(estimate.bytesVariance(), 0.0);
    std::string text;
    appendSamplingError(text, estimate);
    EXPECT_EQ(text, " 5 0 0");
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

// The errors of the same records: for pkg.Small 3 w(w - 1) and 64^2 times
// that; pkg.Large, at 16 intervals, is as good as certain: its count varies
// by 1e-7.
TEST_F(SampledHeapTest, TheErrorsGoWithTheEstimates) {
    alloc(1, {{1, kMake}, {2, kKeep}}, kSmall, 64);
    alloc(2, {{1, kMake}, {2, kKeep}}, kSmall, 64);
    alloc(3, {{1, kKeep}}, kSmall, 64);
    alloc(4, {}, kLarge, 64 * 1024);
    double w = 1 / -std::expm1(-64.0 / kInterval);
    auto figures = [](int samples, double countVariance, double bytesVariance) {
        std::string text;
        appendSamplingError(text, samples, countVariance, bytesVariance);
        return text;
    };
    double spread = w * (w - 1);
    double large = sampleWeight(64 * 1024, kInterval);
    EXPECT_EQ(text(Java_qelt_trace_Trace_getHeapErrors(mainEnv(), nullptr, 0)),
              "pkg.Large" + figures(1, large * (large - 1), 65536.0 * 65536 * large * (large - 1)) + "\npkg.Small" +
                  figures(3, 3 * spread, 3 * 4096 * spread) + "\n");
    // The site tree, its ages and its errors from one walk.
    jbyteArray reply = Java_qelt_trace_Trace_getAllocationSiteErrors(mainEnv(), nullptr, bytes("pkg.Small"),
                                                                     vm().newLongArray({0}));
    ASSERT_TRUE(reply);
    std::string all = text(reply);
    std::string tree = sites("pkg.Small");
    size_t newline = all.find('\n');
    ASSERT_NE(newline, std::string::npos);
    size_t agesStart = newline + 1 + tree.size();
    std::string ages = all.substr(agesStart, std::stoul(all.substr(all.find(' ') + 1, newline)));
    EXPECT_EQ(all.substr(0, newline), std::to_string(tree.size()) + " " + std::to_string(ages.size()));
    EXPECT_EQ(all.substr(newline + 1, tree.size()), tree);
    EXPECT_EQ(ages.substr(0, 7), "ages 0\n");
    EXPECT_EQ(all.substr(agesStart + ages.size()),
              "???" + figures(3, 3 * spread, 3 * 4096 * spread) + figures(0, 0, 0) + "\n+\n" +
                  "pkg.Small.keep(()V)" + figures(3, 3 * spread, 3 * 4096 * spread) +
                  figures(1, spread, 4096 * spread) + "\n+\n" + "pkg.Small.make(()V)" +
                  figures(2, 2 * spread, 2 * 4096 * spread) + figures(2, 2 * spread, 2 * 4096 * spread) +
                  "\n+\n-\n-\n-\n");
    EXPECT_EQ(Java_qelt_trace_Trace_getAllocationSiteErrors(mainEnv(), nullptr, bytes("pkg.None"), nullptr), nullptr);
    EXPECT_EQ(Java_qelt_trace_Trace_getAllocationSiteErrors(mainEnv(), nullptr, nullptr, nullptr), nullptr);
}

TEST_F(SampledHeapTest, IntervalZeroCountsEveryObjectOnce) {
    setHeapSamplingInterval(0);
    alloc(1, {{1, kMake}}, kSmall, 600);
    alloc(2, {{1, kMake}}, kSmall, 600);
    EXPECT_EQ(text(Java_qelt_trace_Trace_getHeapInfo(mainEnv(), nullptr, 0)), "pkg.Small 2 1200\n");
    EXPECT_EQ(sites("pkg.Small"), "??? 2 1200 0 0\n+\npkg.Small.make(()V) 2 1200 2 1200\n+\n-\n-\n");
    EXPECT_EQ(text(Java_qelt_trace_Trace_getHeapErrors(mainEnv(), nullptr, 0)), "pkg.Small 2 0 0\n");
}
