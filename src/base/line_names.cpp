#include "base/line_names.h"

#include <cstdint>
#include <cstring>

namespace {
bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// A backslash before these would be read as the start of an escape.
bool escapedAfterBackslash(unsigned char c) {
    return c == 'n' || c == 'r' || c == 't' || c == 'x' || c == '\\' || isControl(c);
}

void appendEscape(std::string& out, unsigned char c) {
    static const char kHex[] = "0123456789ABCDEF";
    switch (c) {
        case '\\':
            out.append("\\\\");
            return;
        case '\n':
            out.append("\\n");
            return;
        case '\r':
            out.append("\\r");
            return;
        case '\t':
            out.append("\\t");
            return;
        default:
            out.append("\\x");
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
    }
}

// True when one of the 8 bytes of the word is a control byte or a backslash:
// the three tests of a byte, done on all 8 at once, are exact about whether
// any byte passes (not about which).
bool mayChange(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    auto hasZero = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    uint64_t below20 = (word - kOnes * 0x20) & ~word & kHighs;
    return (below20 | hasZero(word ^ (kOnes * 0x7f)) | hasZero(word ^ (kOnes * '\\'))) != 0;
}

// The first byte from `from` on that may be written otherwise than itself.
size_t nextCandidate(const char* name, size_t size, size_t from) {
    while (from + 8 <= size) {
        uint64_t word;
        std::memcpy(&word, name + from, sizeof word);
        if (mayChange(word)) break;
        from += 8;
    }
    return from;
}
}  // namespace

void appendLineName(std::string& out, const char* name, size_t size) {
    size_t plainFrom = 0;
    for (size_t i = nextCandidate(name, size, 0); i < size; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 0x20 && c != 0x7f && c != '\\') {
            if ((i & 7) == 7)
                i = nextCandidate(name, size, i + 1) - 1;  // a word of plain bytes at a time again
            continue;
        }
        bool escaped =
            c != '\\' || (i + 1 < size && escapedAfterBackslash(static_cast<unsigned char>(name[i + 1])));
        if (!escaped) continue;
        out.append(name + plainFrom, i - plainFrom);
        appendEscape(out, c);
        plainFrom = i + 1;
    }
    out.append(name + plainFrom, size - plainFrom);
}

std::string lineName(const std::string& name) {
    std::string written;
    written.reserve(name.size());
    appendLineName(written, name);
    return written;
}
