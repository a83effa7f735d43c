#include "base/line_names.h"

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
        case '\\': out.append("\\\\"); return;
        case '\n': out.append("\\n"); return;
        case '\r': out.append("\\r"); return;
        case '\t': out.append("\\t"); return;
        default:
            out.append("\\x");
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
    }
}
}  // namespace

void appendLineName(std::string& out, const char* name, size_t size) {
    size_t plainFrom = 0;
    for (size_t i = 0; i < size; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 0x20 && c != 0x7f && c != '\\') continue;  // nearly every byte of every name
        bool escaped = c != '\\' || (i + 1 < size && escapedAfterBackslash(static_cast<unsigned char>(name[i + 1])));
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
