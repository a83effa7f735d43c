// Allocation counts are spread over cache-line-sized shards picked by the
// allocating thread's env, so threads that allocate at once do not fight
// over one line; walks come from the sampler alone.
#include "jvmti/host_stats.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr size_t kShards = 64;

// The alignment also rounds the size up to 64 bytes, so neighbours in the array never share a
// 64-byte line.
struct alignas(64) TShard {
    std::atomic<uint64_t> allocations{0};
};

// A plain bool, because it is written during Agent_OnLoad before the event callbacks are installed
// and is only read after that.
bool g_Printed = false;
TShard g_Allocations[kShards];
std::atomic<uint64_t> g_SignalWalks{0};
std::atomic<uint64_t> g_HandshakeWalks{0};
std::atomic<uint64_t> g_ShortWalks{0};
std::atomic<uint64_t> g_TickWalks{0};
std::atomic<uint64_t> g_DroppedWalks{0};
std::atomic<uint64_t> g_RetriedWalks{0};
std::atomic<uint64_t> g_SteppedBackWalks{0};
std::atomic<uint64_t> g_CallbackWalks{0};
// One slot for each ECutBottom value, which works only while Unknown stays the last enumerator.
std::atomic<uint64_t> g_CutTraces[static_cast<int>(ECutBottom::Unknown) + 1];
// By the walker's failure code, negated (0 is a walk with a frame but no
// method id); the last slot takes any other code.
constexpr int kFailureCodes = 16;
std::atomic<uint64_t> g_FailedWalks[kFailureCodes];
}  // namespace

void readHostStatsSetting() {
    const char* setting = std::getenv("QUARNEL_HOST_STATS");
    // Only the exact text "1" switches counting on; an unset variable, "true" or "01" leaves it
    // off.
    g_Printed = setting && std::strcmp(setting, "1") == 0;
}

void countDeliveredAllocation(JNIEnv* env) {
    if (!g_Printed) return;
    auto bits = reinterpret_cast<uintptr_t>(env);
    // Bits 6 to 11 of the address pick the shard: an env at 0x7f0000001240 gives shard 9. Two
    // threads may land on the same shard; the sum stays right, as the add is atomic, and they
    // merely contend for the line.
    g_Allocations[(bits >> 6) % kShards].allocations.fetch_add(1, std::memory_order_relaxed);
}

void countSignalWalk() {
    // Relaxed order is enough here and in the counters below: no other data is published through a
    // count, and the atomic add alone keeps increments from being lost.
    if (g_Printed) g_SignalWalks.fetch_add(1, std::memory_order_relaxed);
}

void countHandshakeWalk() {
    if (g_Printed) g_HandshakeWalks.fetch_add(1, std::memory_order_relaxed);
}

void countShortWalk() {
    if (g_Printed) g_ShortWalks.fetch_add(1, std::memory_order_relaxed);
}

void countTickWalk() {
    if (g_Printed) g_TickWalks.fetch_add(1, std::memory_order_relaxed);
}

void countDroppedWalk() {
    if (g_Printed) g_DroppedWalks.fetch_add(1, std::memory_order_relaxed);
}

void countRetriedWalk() {
    if (g_Printed) g_RetriedWalks.fetch_add(1, std::memory_order_relaxed);
}

void countSteppedBackWalk() {
    if (g_Printed) g_SteppedBackWalks.fetch_add(1, std::memory_order_relaxed);
}

void countCallbackWalk() {
    if (g_Printed) g_CallbackWalks.fetch_add(1, std::memory_order_relaxed);
}

void countFailedWalk(jint code) {
    if (!g_Printed) return;
    // Code 0 goes to slot 0 and -3 to slot 3. A positive code, or one of -16 and below, goes to
    // slot 15, which it shares with -15.
    int slot = code <= 0 && code > -kFailureCodes ? -code : kFailureCodes - 1;
    g_FailedWalks[slot].fetch_add(1, std::memory_order_relaxed);
}

void countCutTrace(ECutBottom bottom) {
    // The value is used as an index with no range check, so callers must pass a named enumerator.
    if (g_Printed) g_CutTraces[static_cast<int>(bottom)].fetch_add(1, std::memory_order_relaxed);
}

void printCutTraces() {
    auto cut = [](ECutBottom bottom) {
        // The cast matches %llu, since uint64_t is unsigned long on some platforms.
        return static_cast<unsigned long long>(
            g_CutTraces[static_cast<int>(bottom)].load(std::memory_order_relaxed));
    };
    std::fprintf(
        stderr,
        "Quarnel host: traces cut, deeper than asked: %llu with the outermost frames of the same walk,"
        " %llu of an earlier one, %llu taken from the bottom by GetStackTrace, %llu without them\n",
        cut(ECutBottom::SameWalk), cut(ECutBottom::Noted), cut(ECutBottom::Learnt), cut(ECutBottom::Unknown));
}

void printFailures() {
    std::fprintf(stderr, "Quarnel host: failed signal walks by code:");
    for (int slot = 0; slot < kFailureCodes; ++slot) {
        uint64_t count = g_FailedWalks[slot].load(std::memory_order_relaxed);
        // Negating the slot gives the walker's code back, so slot 3 prints as -3. Slot 15 prints
        // as -15 whatever code was counted there. Slots with no failures are left out.
        if (count) std::fprintf(stderr, " %d: %llu", -slot, static_cast<unsigned long long>(count));
    }
    std::fprintf(stderr, "\n");
}

void printHostStats() {
    // printFailures and printCutTraces do not test the setting themselves; this return keeps them
    // silent too.
    if (!g_Printed) return;
    uint64_t allocations = 0;
    // The shards are read one after another without stopping the counting threads, so an
    // allocation counted during the loop may or may not be in the total.
    for (const TShard& shard : g_Allocations)
        allocations += shard.allocations.load(std::memory_order_relaxed);
    // The handshake figure already includes the short walks given in brackets after it, so the two
    // must not be added together.
    std::fprintf(stderr,
                 "Quarnel host: %llu allocations delivered, %llu walks from signals, %llu by handshake"
                 " (%llu of them signal walks that stopped short); %llu walks taken from CPU ticks,"
                 " %llu dropped (failed, taken by no handshake), %llu whole on a later signal\n",
                 static_cast<unsigned long long>(allocations),
                 static_cast<unsigned long long>(g_SignalWalks.load(std::memory_order_relaxed)),
                 static_cast<unsigned long long>(g_HandshakeWalks.load(std::memory_order_relaxed)),
                 static_cast<unsigned long long>(g_ShortWalks.load(std::memory_order_relaxed)),
                 static_cast<unsigned long long>(g_TickWalks.load(std::memory_order_relaxed)),
                 static_cast<unsigned long long>(g_DroppedWalks.load(std::memory_order_relaxed)),
                 static_cast<unsigned long long>(g_RetriedWalks.load(std::memory_order_relaxed)));
    std::fprintf(stderr,
                 "Quarnel host: %llu signal walks stepped back from a stub to its caller, %llu taken at the end of"
                 " a host callback\n",
                 static_cast<unsigned long long>(g_SteppedBackWalks.load(std::memory_order_relaxed)),
                 static_cast<unsigned long long>(g_CallbackWalks.load(std::memory_order_relaxed)));
    printFailures();
    printCutTraces();
    std::fflush(stderr);
}
