// The size of the heap sampling interval as a person writes it: a whole
// number of bytes, or of KiB, MiB or GiB with the suffix k, m or g (either
// case): "4096", "512k", "1m", and "0" for every allocation. JVMTI takes the
// interval as a jint, so 2 GiB and more is no size here.
#ifndef QUARNEL_JVMTI_OBJECTS_SAMPLING_SIZE_H
#define QUARNEL_JVMTI_OBJECTS_SAMPLING_SIZE_H

#include <cstdint>
#include <optional>
#include <string>

// The bytes, or nothing for text that is no such size (empty, a sign, a
// blank, another suffix, too large).
std::optional<int32_t> parseSamplingSize(const std::string& text);

// What a good value looks like, for the messages that refuse a bad one.
extern const char kSamplingSizeForm[];

#endif
