// Source lines from bytecode locations and a method's line table.
#include <gtest/gtest.h>

#include <vector>

#include "jvmti/stacks/line_numbers.h"

namespace {
// As javac writes them: not sorted by location (a loop's condition at its end
// belongs to an earlier line), one row per start of a line's code.
std::vector<TLineEntry> loopTable() {
    std::vector<TLineEntry> table = {{0, 10}, {4, 11}, {20, 12}, {9, 14}, {30, 16}};
    sortLineTable(table);
    return table;
}
}  // namespace

TEST(HostLineNumbers, EachLocationGetsTheLineOfTheLastRowAtOrBeforeIt) {
    std::vector<TLineEntry> table = loopTable();
    struct {
        jlong location;
        jint line;
    } cases[] = {{0, 10},  {3, 10},  {4, 11},  {8, 11},  {9, 14},
                 {19, 14}, {20, 12}, {29, 12}, {30, 16}, {500, 16}};
    for (auto c : cases) EXPECT_EQ(c.line, lineForLocation(table, c.location)) << "location " << c.location;
}

TEST(HostLineNumbers, FramesWithoutASourceLineGetJvmpisNegativeCodes) {
    std::vector<TLineEntry> table = loopTable();
    EXPECT_EQ(kNativeLineNumber, lineForLocation(table, kNativeLocation));
    EXPECT_EQ(kNativeLineNumber, lineForLocation({}, kNativeLocation));
    EXPECT_EQ(kNoLineNumber, lineForLocation({}, 0)) << "a method without a line table";
    std::vector<TLineEntry> late = {{5, 20}};
    EXPECT_EQ(kNoLineNumber, lineForLocation(late, 2)) << "a location before the first row";
}

TEST(HostLineNumbers, SortingKeepsRowsOfOneLocationInTheirOrder) {
    std::vector<TLineEntry> table = {{8, 3}, {0, 1}, {8, 4}, {4, 2}};
    sortLineTable(table);
    ASSERT_EQ(4u, table.size());
    EXPECT_EQ(1, table[0].line);
    EXPECT_EQ(2, table[1].line);
    EXPECT_EQ(3, table[2].line);
    EXPECT_EQ(4, table[3].line);
    EXPECT_EQ(4, lineForLocation(table, 8)) << "the last row at a location wins";
}
