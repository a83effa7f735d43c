// The sampling report buffer g_OutputString, and doOut, the appends that
// build it.
#ifndef QUARNEL_SAMPLING_REPORT_OUTPUT_H
#define QUARNEL_SAMPLING_REPORT_OUTPUT_H

#include <string>

#include "base/handles_and_locks.h"
#include "base/line_names.h"

// The sampling report buffer.
extern std::string& g_OutputString QUARNEL_GUARDED_BY(g_SamplingCS);

// printf-style; a piece longer than the working buffer is appended whole.
void doOut(const char* format, ...) QUARNEL_REQUIRES(g_SamplingCS) __attribute__((format(printf, 1, 2)));

// The same text as doOut with "%s" or "%lld", without the formatting: the
// call-tree lines, three per node, are most of a report.
inline void outText(const std::string& text) QUARNEL_REQUIRES(g_SamplingCS) {
    g_OutputString.append(text);
}
inline void outText(const char* text) QUARNEL_REQUIRES(g_SamplingCS) {
    g_OutputString.append(text);
}
void outNumber(long long value) QUARNEL_REQUIRES(g_SamplingCS);
// A thread or method name, its control characters escaped (line_names.h).
inline void outName(const std::string& name) QUARNEL_REQUIRES(g_SamplingCS) {
    appendLineName(g_OutputString, name);
}

#endif
