// line_names: names with control bytes escaped so that they stay on their
// line; every other name as it is. The same table is read back by the front
// end's LineNames (tests/report).
#include "base/line_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {
struct NameCase {
    std::string name;
    std::string written;
};

const NameCase kCases[] = {
    {"main", "main"},
    {"", ""},
    {"req-42\nThread|forged|1\nend children", "req-42\\nThread|forged|1\\nend children"},
    {"tab\there", "tab\\there"},
    {"cr\r\n", "cr\\r\\n"},
    {std::string("nul\0soh\x01"
                 "esc\x1b"
                 "del\x7f",
                 16),
     "nul\\x00soh\\x01esc\\x1Bdel\\x7F"},
    {"pool|1|", "pool|1|"},
    {"blank and\xc3\xa9t\xc3\xa9 \xe2\x80\xa8 \xf0\x9f\x98\x80",
     "blank and\xc3\xa9t\xc3\xa9 \xe2\x80\xa8 \xf0\x9f\x98\x80"},
    // A backslash stays single unless it would begin an escape.
    {"back\\slash\\", "back\\slash\\"},
    {"C:\\new\\temp\\x41\\\\", "C:\\\\new\\\\temp\\\\x41\\\\\\"},
    {"\\\n", "\\\\\\n"},
    {"\\|\\ \\a", "\\|\\ \\a"},
};
}  // namespace

TEST(LineNames, ControlBytesAreEscapedAndOtherNamesPassAsTheyAre) {
    for (const NameCase& c : kCases) {
        EXPECT_EQ(c.written, lineName(c.name)) << c.written;
        EXPECT_EQ(std::string::npos, lineName(c.name).find('\n')) << c.written;
    }
}

// Names are scanned eight bytes at a time: a byte to escape is found at every offset of a word.
TEST(LineNames, EveryPlaceInALongNameIsSeen) {
    for (size_t at = 0; at < 27; ++at) {
        for (const NameCase& c : {NameCase{"\t", "\\t"}, NameCase{"\x7f", "\\x7F"}, NameCase{"\\n", "\\\\n"},
                                  NameCase{"\\", "\\"}, NameCase{"\xc3\xa9", "\xc3\xa9"}}) {
            std::string name = std::string(at, 'a') + c.name + std::string(26 - at, 'b');
            EXPECT_EQ(std::string(at, 'a') + c.written + std::string(26 - at, 'b'), lineName(name))
                << at << c.written;
        }
    }
}

TEST(LineNames, AppendsAfterWhatTheTextHolds) {
    std::string text = "Thread|";
    appendLineName(text, std::string("a\nb"));
    appendLineName(text, "|c\\", 3);
    EXPECT_EQ("Thread|a\\nb|c\\", text);
}
