/*
 * Checks the per-method counters that sampling adds up: how bills are merged, copied, cleared and
 * printed line by line. Bills are built from pairs of line and hits, then merged through update(),
 * and the outcome is read from the counters and from lineStat(). No agent or JVM is needed, as a
 * bill is a plain value.
 */
#include "sampling/method_bill.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {
TMethodBillInfo billWithLines(std::vector<std::pair<int32_t, int32_t>> lines) {
    TMethodBillInfo bill;
    for (const auto& line : lines) {
        // A line seen for the first time starts at zero and a repeated one adds up, so {12, 1} and
        // {12, 2} give 12:3.
        bill.m_Lines[line.first] += line.second;
        bill.m_DirectCount += line.second;
        bill.m_Count += line.second;
    }
    return bill;
}
}  // namespace

TEST(MethodBill, LineStatistics) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> lines;
        const char* text;
    };
    // Lines print in ascending signed order, so -1 comes before 0 and 5.
    const Case cases[] = {
        {{}, ""},
        {{{7, 1}}, "7:1"},
        {{{5, 1}, {-1, 1}, {0, 1}}, "-1:1,0:1,5:1"},
        {{{12, 3}, {40, 1}}, "12:3,40:1"},
        {{{12, 1}, {12, 2}}, "12:3"},
    };
    for (const Case& c : cases) EXPECT_EQ(billWithLines(c.lines).lineStat(), c.text);
}

TEST(MethodBill, MergeAddsEveryCounterAndLine) {
    TMethodBillInfo a = billWithLines({{10, 2}, {3, 1}});
    a.m_Time = 30;
    a.m_RealTime = 4;
    TMethodBillInfo b = billWithLines({{10, 5}});
    // Set apart from the direct count of 5, so a merge that mixed up the two counters would fail.
    b.m_Count = 9;
    b.m_Time = 12;
    b.m_RealTime = -1;

    TMethodBillInfo merged;
    // Merging into an empty bill must give an exact copy.
    merged.update(a);
    EXPECT_EQ(merged.m_Count, a.m_Count);
    EXPECT_EQ(merged.m_DirectCount, a.m_DirectCount);
    EXPECT_EQ(merged.m_Time, a.m_Time);
    EXPECT_EQ(merged.m_RealTime, a.m_RealTime);
    EXPECT_EQ(merged.m_Lines, a.m_Lines);

    merged.update(b);
    EXPECT_EQ(merged.m_Count, 3 + 9);
    EXPECT_EQ(merged.m_DirectCount, 3 + 5);
    EXPECT_EQ(merged.m_Time, 42);
    EXPECT_EQ(merged.m_RealTime, 3);
    EXPECT_EQ(merged.lineStat(), "3:1,10:7");
    EXPECT_EQ(b.lineStat(), "10:5");  // the source is unchanged

    // Merged in the opposite order, the result must be the same.
    TMethodBillInfo other;
    other.update(b);
    other.update(a);
    EXPECT_EQ(other.lineStat(), merged.lineStat());
    EXPECT_EQ(other.m_Time, merged.m_Time);
}

TEST(MethodBill, CopiesShareNothingAndClearResets) {
    TMethodBillInfo a = billWithLines({{1, 1}});
    TMethodBillInfo copy = a;
    copy.m_Lines[2] = 5;
    EXPECT_EQ(a.lineStat(), "1:1");
    copy.clear();
    EXPECT_EQ(copy.m_Count, 0);
    EXPECT_EQ(copy.m_DirectCount, 0);
    EXPECT_EQ(copy.m_Time, 0);
    EXPECT_EQ(copy.m_RealTime, 0);
    EXPECT_TRUE(copy.m_Lines.empty());
}
