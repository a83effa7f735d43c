// The cache is split into shards by method id so that the sampler and many
// allocating threads rarely meet on one lock. Tables are immutable once
// published and never freed, so a pointer to one is used after the shard's
// lock is released, and kept in a small cache of the calling thread's: with
// every allocation tracked, threads allocating in the same methods asked the
// same shards for the same tables ten times an allocation, and their lock's
// cache line went from core to core each time.
#include "jvmti/stacks/line_cache.h"

#include <cstdint>
#include <unordered_map>

#include "base/tmutex.h"
#include "jvmti/host_state.h"
#include "jvmti/jvmti_memory.h"

namespace {
using TLineTable = std::vector<TLineEntry>;

struct TLineShard {
    TMutex lock;
    std::unordered_map<jmethodID, const TLineTable*> tables QUARNEL_GUARDED_BY(lock);
};

constexpr size_t kShardCount = 64;

TLineShard& shardOf(jmethodID method) {
    static TLineShard* const shards = new TLineShard[kShardCount];
    auto bits = reinterpret_cast<uintptr_t>(method);
    return shards[(bits >> 3) % kShardCount];
}

const TLineTable* findTable(TLineShard& shard, jmethodID method) {
    CLocker<TMutex> lock(shard.lock);
    auto found = shard.tables.find(method);
    return found == shard.tables.end() ? nullptr : found->second;
}

// Publishes a table fetched without the lock; of two threads that fetched
// the same one, the first to publish wins and the other's copy is dropped.
const TLineTable* publishTable(TLineShard& shard, jmethodID method, TLineTable fetched) {
    auto* table = new TLineTable(std::move(fetched));
    const TLineTable* kept = nullptr;
    {
        CLocker<TMutex> lock(shard.lock);
        kept = shard.tables.emplace(method, table).first->second;
    }
    if (kept != table) delete table;
    return kept;
}
}  // namespace

std::vector<TLineEntry> fetchLineTable(jmethodID method) {
    TLineTable table;
    jint count = 0;
    TJvmtiMemory<jvmtiLineNumberEntry> rows;
    if (g_HostJvmti->GetLineNumberTable(method, &count, rows.out()) != JVMTI_ERROR_NONE) return table;
    table.reserve(static_cast<size_t>(count));
    for (jint i = 0; i < count; ++i)
        table.push_back({rows.get()[i].start_location, rows.get()[i].line_number});
    sortLineTable(table);
    return table;
}

namespace {
// Direct-mapped by method id; a miss asks the shard. Zero-initialised: no
// entry names a method (no method id is null).
struct TThreadLineTables {
    static constexpr size_t kEntries = 256;
    jmethodID methods[kEntries];
    const TLineTable* tables[kEntries];

    static size_t entryOf(jmethodID method) {
        auto bits = reinterpret_cast<uintptr_t>(method);
        return ((bits >> 3) ^ (bits >> 11)) % kEntries;
    }
};
thread_local TThreadLineTables t_LineTables;

const TLineTable* sharedTable(jmethodID method) {
    TLineShard& shard = shardOf(method);
    const TLineTable* table = findTable(shard, method);
    return table ? table : publishTable(shard, method, fetchLineTable(method));
}
}  // namespace

jint frameLine(jmethodID method, jlocation location) {
    if (location == kNativeLocation) return kNativeLineNumber;
    TThreadLineTables& own = t_LineTables;
    size_t entry = TThreadLineTables::entryOf(method);
    if (own.methods[entry] != method) {
        own.tables[entry] = sharedTable(method);
        own.methods[entry] = method;
    }
    return lineForLocation(*own.tables[entry], location);
}
