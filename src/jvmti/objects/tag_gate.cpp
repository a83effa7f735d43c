#include "jvmti/objects/tag_gate.h"

#include <sched.h>

#include <atomic>

namespace {
constexpr unsigned kShards = 64;
std::atomic<bool> g_Closed{false};
std::atomic<unsigned> g_NextShard{0};
}  // namespace

struct alignas(64) TShard {
    std::atomic<int> inside{0};
    std::atomic<uint64_t> allocationTags{0};
};

namespace {
TShard g_Shards[kShards];

TShard* ownShard() {
    thread_local TShard* shard = &g_Shards[g_NextShard.fetch_add(1, std::memory_order_relaxed) % kShards];
    return shard;
}
}  // namespace

// The entry and the closing each write before they read (sequentially
// consistent): a section that finds tagging open is seen by the closer's
// wait, and a section the closer did not see finds tagging closed.
TTaggingSection::TTaggingSection() : m_Shard(ownShard()) {
    m_Shard->inside.fetch_add(1, std::memory_order_seq_cst);
    m_Open = !g_Closed.load(std::memory_order_seq_cst);
}

TTaggingSection::~TTaggingSection() {
    m_Shard->inside.fetch_sub(1, std::memory_order_release);
}

void TTaggingSection::countAllocationTag() {
    m_Shard->allocationTags.fetch_add(1, std::memory_order_relaxed);
}

void closeTagging() {
    g_Closed.store(true, std::memory_order_seq_cst);
    for (TShard& shard : g_Shards)
        while (shard.inside.load(std::memory_order_seq_cst) != 0) sched_yield();
}

bool taggingClosed() {
    return g_Closed.load(std::memory_order_acquire);
}

uint64_t allocationTagsSet() {
    uint64_t total = 0;
    for (const TShard& shard : g_Shards) total += shard.allocationTags.load(std::memory_order_acquire);
    return total;
}
