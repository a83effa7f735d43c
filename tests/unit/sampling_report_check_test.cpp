// The report checker used by the stress tests must itself catch broken reports.
#include "sampling_report_check.h"

#include <gtest/gtest.h>

namespace {
// The thread is named ma|in, with the separator inside the name, so its rows cannot be split at
// every bar. The tree's times add up: run has 6 and its child step 2, leaving run 4 of its own.
const std::string kGood =
    "AllMethods|0|all|Main.run(()V)|2|1|6|3|7:1\n"
    "AllMethods|1|all|Work.step(()V)|1|1|2|2|12:1\n"
    "Thread|ma|in|150\n"
    "Method|0|ma|in|Main.run(()V)|2|1|6|3|7:1\n"
    "Method|1|ma|in|Work.step(()V)|1|1|2|2|12:1\n"
    "CallTree|0|ma|in|Main.run(()V)|2|6|4\n"
    "begin children\n"
    "CallTree|1|ma|in|Work.step(()V)|1|2|2\n"
    "begin children\n"
    "end children\n"
    "end children\n";

// Changes the first match only, so `from` must be long enough to pick out one row. If it is
// absent, find gives npos and replace throws std::out_of_range.
std::string replaced(const std::string& from, const std::string& to) {
    std::string text = kGood;
    text.replace(text.find(from), from.size(), to);
    return text;
}
}  // namespace

TEST(SamplingReportCheck, AcceptsAWholeReportAndRejectsBrokenOnes) {
    EXPECT_EQ(sim::checkSamplingReport(kGood), "");
    EXPECT_EQ(sim::checkSamplingReport(""), "");
    // In order: an unclosed tree, own time 3 where 6 - 2 = 4, a child counted 3 times under a
    // parent's 2, a total of 5 against the thread's 2, a skipped index, a skipped depth, two line
    // hits for one direct count, and no final newline.
    const std::string broken[] = {
        kGood.substr(0, kGood.size() - std::string("end children\n").size()),
        replaced("Main.run(()V)|2|6|4", "Main.run(()V)|2|6|3"),
        replaced("Work.step(()V)|1|2|2\n", "Work.step(()V)|3|2|2\n"),
        replaced("AllMethods|1|all|Work.step(()V)|1|1|2|2", "AllMethods|1|all|Work.step(()V)|1|1|5|5"),
        replaced("Method|1|", "Method|2|"),
        replaced("CallTree|1|", "CallTree|2|"),
        replaced("|7:1\nAllMethods", "|7:2\nAllMethods"),
        kGood.substr(0, kGood.size() - 1),
    };
    for (const std::string& report : broken) EXPECT_NE(sim::checkSamplingReport(report), "") << report;
}

TEST(SamplingReportCheck, EarlierTreesAreTreesOnlyEachUnderItsOwnOutermostMethod) {
    const std::string tree =
        "CallTree|0|ma|in|Main.run(()V)|2|6|4\nbegin children\n"
        "CallTree|1|ma|in|Work.step(()V)|1|2|2\nbegin children\nend children\nend children\n";
    const std::string other = "CallTree|0|ma|in|Main.init(()V)|1|1|1\nbegin children\nend children\n";
    EXPECT_EQ(sim::checkEarlierTrees(""), "");
    // Main.run may head a tree again under b: outermost methods must differ only within one
    // thread.
    EXPECT_EQ(sim::checkEarlierTrees("Thread|ma|in|150\n" + tree + other + "Thread|b|9\n" + tree), "");
    const std::string broken[] = {
        "Thread|ma|in|150\n" + tree + tree,
        "Thread|ma|in|150\nThread|b|9\n" + tree,
        "Thread|ma|in|150\n" + tree + "Thread|b|9\n",
        "Thread|ma|in|150\nMethod|0|ma|in|Main.run(()V)|2|1|6|3|7:1\n" + tree,
        "Thread|ma|in|150\n" + tree.substr(0, tree.size() - std::string("end children\n").size()),
    };
    for (const std::string& text : broken) EXPECT_NE(sim::checkEarlierTrees(text), "") << text;
    EXPECT_NE(sim::checkSamplingReport("Thread|ma|in|150\n" + tree + other), "");
}
