// line_names: names from the profiled program (threads, classes, methods)
// as the line formats of the reports hold them. A report line ends at a line
// feed, so a name must not hold one, nor any other control byte that a
// reader could take for a line end or that a terminal would act on.
#ifndef QUARNEL_BASE_LINE_NAMES_H
#define QUARNEL_BASE_LINE_NAMES_H

#include <cstddef>
#include <string>

// Appends the name to out with each control byte (below 0x20, and 0x7f)
// written as an escape: "\n", "\r", "\t", or "\x" and two upper-case hex
// digits. A backslash is doubled only where it would otherwise begin an
// escape: before 'n', 'r', 't', 'x', a backslash or a control byte. Every
// other byte, '|', blanks and UTF-8 sequences included, is written as it is,
// so a name without control bytes or such a backslash is appended unchanged.
// Nothing is allocated but the growth of out.
void appendLineName(std::string& out, const char* name, size_t size);

inline void appendLineName(std::string& out, const std::string& name) {
    appendLineName(out, name.data(), name.size());
}

// The name as appendLineName writes it.
std::string lineName(const std::string& name);

#endif
