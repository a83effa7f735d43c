/*
 * Appends formatted text and plain decimal numbers to the end of g_OutputString.
 */
#include "sampling/report_output.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>

namespace {
constexpr size_t kWorkingBuffer = 16384;
}

void doOut(const char* format, ...) {
    char buffer[kWorkingBuffer];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    // The length excludes the terminator: 16383 characters still fit, 16384 do not.
    if (static_cast<size_t>(length) < sizeof buffer) {
        g_OutputString.append(buffer, static_cast<size_t>(length));
    } else {
        // Too long for the working buffer: format straight into the report.
        size_t start = g_OutputString.size();
        // One extra character gives vsnprintf room for its terminator; the last resize drops it.
        g_OutputString.resize(start + static_cast<size_t>(length) + 1);
        std::vsnprintf(&g_OutputString[start], static_cast<size_t>(length) + 1, format, again);
        g_OutputString.resize(start + static_cast<size_t>(length));
    }
    va_end(again);
}

void outNumber(long long value) {
    // A 64-bit value takes at most 20 characters with its sign, so to_chars cannot run out of
    // room.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    g_OutputString.append(digits, static_cast<size_t>(end - digits));
}
