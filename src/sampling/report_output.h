// doOut: formatted appends to the sampling report buffer g_OutputString.
#ifndef QUARNEL_SAMPLING_REPORT_OUTPUT_H
#define QUARNEL_SAMPLING_REPORT_OUTPUT_H

#include <string>

#include "agent/globals.h"

// printf-style; a piece longer than the working buffer is appended whole.
void doOut(const char* format, ...) REQUIRES(g_SamplingCS) __attribute__((format(printf, 1, 2)));

// The same text as doOut with "%s" or "%lld", without the formatting: the
// call-tree lines, three per node, are most of a report.
inline void outText(const std::string& text) REQUIRES(g_SamplingCS) {
    g_OutputString.append(text);
}
inline void outText(const char* text) REQUIRES(g_SamplingCS) {
    g_OutputString.append(text);
}
void outNumber(long long value) REQUIRES(g_SamplingCS);

#endif
