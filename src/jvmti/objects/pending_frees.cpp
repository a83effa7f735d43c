#include "jvmti/objects/pending_frees.h"

#include <atomic>
#include <cstdint>

#include "base/jni_helpers.h"
#include "jvmti/event_control.h"
#include "jvmti/host_state.h"
#include "jvmti/monotonic_clock.h"
#include "jvmti/objects/allocation_tag_maps.h"
#include "jvmti/objects/tag_gate.h"
#include "jvmti/objects/tag_ids.h"

namespace {
// The service thread often takes the collection's dead entries before the
// walk sees them, and posts them after it. Until the first free since the
// collection has come, the wait is for that thread to start (on JDK 17 it
// may take 0.4 s; a collection that freed nothing ends the wait at the
// limit). Its batch is posted without pauses, thousands a millisecond, so
// a gap this long after a free means the batch is done.
constexpr int64_t kFirstFreeLimitNs = 500'000'000;
constexpr int64_t kQuietNs = 25'000'000;
constexpr int64_t kSettleLimitNs = 2'000'000'000;
constexpr int64_t kPollNs = 2'000'000;

jobject g_WalkStart = nullptr;  // a global reference to java.lang.Object's class
std::atomic<uint64_t> g_Collections{0};
std::atomic<uint64_t> g_Frees{0};
std::atomic<uint64_t> g_AllocationFrees{0};
std::atomic<int> g_FreesUnderWay{0};
std::atomic<uint64_t> g_FreesAtCollection{0};  // g_Frees when the last collection finished

// The collection count the last walk was made after. Two threads settling
// at once may both walk: harmless, each free is posted once.
std::atomic<uint64_t> g_SettledCollections{0};

jint JNICALL followNothing(jvmtiHeapReferenceKind, const jvmtiHeapReferenceInfo*, jlong, jlong, jlong, jlong*,
                           jlong*, jint, void*) {
    return 0;
}

// Each tag map posts its own frees.
void walkForFrees() {
    jvmtiHeapCallbacks callbacks{};
    callbacks.heap_reference_callback = followNothing;
    for (int map = 0; map < allocationTagMapCount(); ++map)
        allocationTagMap(map)->FollowReferences(0, nullptr, g_WalkStart, &callbacks, nullptr);
}

// The frees are counted, not timed, as they come: the wait itself sees when
// the count last moved.
void awaitServiceThreadBatch() {
    int64_t start = monotonicNs();
    uint64_t seen = g_FreesAtCollection.load(std::memory_order_relaxed);
    while (g_Frees.load(std::memory_order_relaxed) == seen) {
        if (monotonicNs() - start >= kFirstFreeLimitNs) return;
        pauseNs(kPollNs);
    }
    awaitFrees(kQuietNs, kSettleLimitNs - (monotonicNs() - start));
}
}  // namespace

void preparePendingFrees(JNIEnv* env) {
    if (g_WalkStart || !agentWants(JVMPI_EVENT_OBJECT_FREE)) return;
    jclass objectClass = env->FindClass("java/lang/Object");
    if (!objectClass) {
        clearPendingException(env);
        return;
    }
    g_WalkStart = env->NewGlobalRef(objectClass);
    env->DeleteLocalRef(objectClass);
    enableCollectionEnds();
}

void settlePendingFrees() {
    // Once tagging is closed at exit the JVM holds no tag: nothing is pending.
    if (!g_WalkStart || !agentWants(JVMPI_EVENT_OBJECT_FREE) || g_HostDead.load(std::memory_order_acquire) ||
        taggingClosed())
        return;
    uint64_t collections = g_Collections.load(std::memory_order_acquire);
    if (collections == g_SettledCollections.load(std::memory_order_acquire)) return;
    walkForFrees();
    g_SettledCollections.store(collections, std::memory_order_release);
    awaitServiceThreadBatch();
}

TFreeDelivery::TFreeDelivery(jlong tag) : m_OfAllocation(isAllocationTag(tag)) {
    g_FreesUnderWay.fetch_add(1, std::memory_order_acq_rel);
}

TFreeDelivery::~TFreeDelivery() {
    if (m_OfAllocation) g_AllocationFrees.fetch_add(1, std::memory_order_release);
    g_Frees.fetch_add(1, std::memory_order_release);
    g_FreesUnderWay.fetch_sub(1, std::memory_order_acq_rel);
}

uint64_t freesDelivered() {
    return g_Frees.load(std::memory_order_acquire);
}

uint64_t allocationFreesDelivered() {
    return g_AllocationFrees.load(std::memory_order_acquire);
}

bool freesUnderWay() {
    return g_FreesUnderWay.load(std::memory_order_acquire) != 0;
}

void awaitFrees(int64_t quietNs, int64_t limitNs, const std::function<bool()>& done) {
    int64_t start = monotonicNs(), lastChange = start;
    uint64_t seen = freesDelivered();
    for (int64_t now = start; now - lastChange < quietNs && now - start < limitNs; now = monotonicNs()) {
        if (done && done() && !freesUnderWay()) return;
        pauseNs(kPollNs);
        uint64_t count = freesDelivered();
        if (count != seen || freesUnderWay()) {
            seen = count;
            lastChange = monotonicNs();
        }
    }
}

void JNICALL onGarbageCollectionFinish(jvmtiEnv*) {
    g_FreesAtCollection.store(g_Frees.load(std::memory_order_relaxed), std::memory_order_relaxed);
    g_Collections.fetch_add(1, std::memory_order_release);
}
