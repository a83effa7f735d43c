// doOut: formatted appends to the sampling report buffer g_OutputString.
#ifndef QUARNEL_SAMPLING_REPORT_OUTPUT_H
#define QUARNEL_SAMPLING_REPORT_OUTPUT_H

#include "agent/globals.h"

// printf-style; a piece longer than the working buffer is appended whole.
void doOut(const char* format, ...) REQUIRES(g_SamplingCS) __attribute__((format(printf, 1, 2)));

#endif
