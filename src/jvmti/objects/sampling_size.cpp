/*
 * Turns the text of a sampling interval into bytes by counting its leading digits, allowing at
 * most one suffix character after them, and checking the product against the jint limit.
 */
#include "jvmti/objects/sampling_size.h"

#include <cctype>
#include <limits>

const char kSamplingSizeForm[] = "a size in bytes such as 4096, 512k or 1m, below 2g";

namespace {
int64_t unitOf(char suffix) {
    switch (std::tolower(static_cast<unsigned char>(suffix))) {
        case 'k':
            return int64_t{1} << 10;
        case 'm':
            return int64_t{1} << 20;
        case 'g':
            return int64_t{1} << 30;
        default:
            return 0;
    }
}
}  // namespace

std::optional<int32_t> parseSamplingSize(const std::string& text) {
    size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    if (digits == 0 || text.size() - digits > 1) return std::nullopt;
    int64_t unit = digits == text.size() ? 1 : unitOf(text.back());
    if (unit == 0) return std::nullopt;
    const int64_t most = std::numeric_limits<int32_t>::max();
    int64_t value = 0;
    for (size_t i = 0; i < digits; ++i) {
        // The limit is checked after each digit, so a long digit string is refused before the
        // 64-bit arithmetic can overflow. "2g" gives 2147483648, one above the limit.
        value = value * 10 + (text[i] - '0');
        if (value * unit > most) return std::nullopt;
    }
    return static_cast<int32_t>(value * unit);
}
