#include "jvmti/objects/exit_heap.h"

#include <cstdint>

#include "jvmti/event_control.h"
#include "jvmti/host_state.h"
#include "jvmti/host_warning.h"
#include "jvmti/objects/allocation_tag_maps.h"
#include "jvmti/objects/pending_frees.h"
#include "jvmti/objects/tag_gate.h"
#include "jvmti/objects/tag_ids.h"

namespace {
// A concurrent collector's heap iteration visits only reachable objects:
// one that died after the collection keeps its tag until another one. So
// a round that leaves frees unaccounted for is followed by another.
constexpr int kRounds = 2;
// After the iteration only batches the service thread had already taken
// can still be posted, thousands a millisecond: a pause this long means
// there is none.
constexpr int64_t kQuietNs = 100'000'000;
constexpr int64_t kRoundLimitNs = 10'000'000'000;

struct TUntagged {
    uint64_t allocationTags = 0;
};

jint JNICALL untagObject(jlong, jlong, jlong* tag, jint, void* userData) {
    if (isAllocationTag(*tag)) ++static_cast<TUntagged*>(userData)->allocationTags;
    *tag = 0;
    return 0;
}

// Removes every tag of every map; the frees still pending in the JVM are
// posted on this thread before each map's iteration returns. Returns the
// allocation tags removed.
uint64_t untagEverything() {
    jvmtiHeapCallbacks callbacks{};
    callbacks.heap_iteration_callback = untagObject;
    TUntagged untagged;
    for (int map = 0; map < allocationTagMapCount(); ++map)
        allocationTagMap(map)->IterateThroughHeap(JVMTI_HEAP_FILTER_UNTAGGED, nullptr, &callbacks, &untagged);
    return untagged.allocationTags;
}

int64_t unaccounted(uint64_t untaggedLive) {
    return static_cast<int64_t>(allocationTagsSet() - allocationFreesDelivered() - untaggedLive);
}

// Waits until every allocation tag is freed or was live when removed, or
// until no free has come for a while. Returns how many are still missing.
int64_t awaitAccountedFrees(uint64_t untaggedLive) {
    awaitFrees(kQuietNs, kRoundLimitNs, [untaggedLive] { return unaccounted(untaggedLive) <= 0; });
    return unaccounted(untaggedLive);
}

void stopTagging() {
    disableAllocationsForExit();
    closeTagging();
}
}  // namespace

std::string settleHeapForExit(bool collect) {
    if (collect) g_HostJvmti->ForceGarbageCollection();
    stopTagging();
    uint64_t untaggedLive = untagEverything();
    int64_t missing = awaitAccountedFrees(untaggedLive);
    for (int round = 1; round < kRounds && missing > 0 && collect; ++round) {
        g_HostJvmti->ForceGarbageCollection();
        untaggedLive += untagEverything();
        missing = awaitAccountedFrees(untaggedLive);
    }
    if (missing <= 0) return std::string();
    hostWarning(
        "the JVM never reported %lld objects freed that are no longer in its heap; heap.txt may count them "
        "as live",
        static_cast<long long>(missing));
    return "the JVM never reported " + std::to_string(missing) +
           " objects freed that are no longer in its heap: the counts may include them";
}

void awaitQuietFrees() {
    awaitFrees(kQuietNs / 2, kRoundLimitNs);
}
