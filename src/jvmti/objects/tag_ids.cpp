/*
 * Builds tags from a shared counter; number 1 with code 10 gives 26.
 */
#include "jvmti/objects/tag_ids.h"

#include <atomic>

namespace {
constexpr int kCodeBits = 4;
std::atomic<jlong> g_NextTagNumber{1};
}  // namespace

jlong newTag(jint basicTypeCode) {
    jlong number = g_NextTagNumber.fetch_add(1, std::memory_order_relaxed);
    return (number << kCodeBits) | (basicTypeCode & 0xF);
}
