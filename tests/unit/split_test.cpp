// split: fields, separator runs, the limit, and appending to the target.
#include "base/split.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {
struct SplitCase {
    std::string text;
    std::string separators;
    int limit;
    std::vector<std::string> fields;
};

// The target is passed by value and filled through a back inserter, so a caller can hand in fields
// that must stay in front of the new ones.
std::vector<std::string> splitToVector(const SplitCase& c, std::vector<std::string> target = {}) {
    split(c.text, c.separators, std::back_inserter(target), c.limit);
    return target;
}
}  // namespace

// Empty fields are dropped wherever they arise, at the start, in a run or at the end. With limit 0
// one field is cut and the rest follows whole: "a,b" gives a and b, but "a," leaves an empty rest,
// which adds nothing.
TEST(Split, CasesOfTheCutter) {
    const int noLimit = 0x7fffffff;
    const SplitCase cases[] = {
        {"a,,b,", ",", noLimit, {"a", "b"}},
        {",,,", ",", noLimit, {}},
        {"", ",", noLimit, {}},
        {"a;b,c", ",;", noLimit, {"a", "b", "c"}},
        {",lead", ",", noLimit, {"lead"}},
        {"one", ",", noLimit, {"one"}},
        // After limit + 1 fields the rest comes whole, separators included.
        {"a,b,c,,d", ",", 1, {"a", "b", "c,,d"}},
        {"a,b", ",", 0, {"a", "b"}},
        {"a,", ",", 0, {"a"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(splitToVector(c), c.fields) << '"' << c.text << "\" limit " << c.limit;
}

TEST(Split, AppendsAfterWhatTheTargetHolds) {
    EXPECT_EQ(splitToVector({"x,y", ",", 0x7fffffff, {}}, {"kept"}),
              (std::vector<std::string>{"kept", "x", "y"}));
}
