// The heap histogram: live records of a minimum age summed by type.
#include "heap/heap_histogram.h"

#include <algorithm>
#include <map>
#include <vector>

#include "base/jni_helpers.h"
#include "base/line_names.h"
#include "base/tick_count.h"
#include "heap/instance_table.h"
#include "heap/sample_weight.h"
#include "heap/type_info.h"
#include "registry/jvm_info.h"

namespace {
constexpr int64_t kSmallestListedBytes = 1024;

// The estimate of each type met so far: the per-call map, with a small
// direct-mapped cache in front of it. Records of many types come mixed in id
// order, and a tree search per record, its branches unpredictable, would cost
// more than the walk itself. Map entries never move, so cached pointers stay
// good.
class TTypeTotals {
public:
    // The totals of the record's type; a type first met is appended to `order`.
    TEstimate& of(const TInstanceInfo& record, std::vector<TTypeKey>& order) {
        TTypeKey key(jint{record.m_BasicType}, record.m_ClassId);
        TCached& cached = m_Cache[slotOf(key)];
        if (cached.estimate && cached.key == key) return *cached.estimate;
        auto found = m_Types.try_emplace(key);
        if (found.second) order.push_back(key);
        cached = {key, &found.first->second};
        return found.first->second;
    }

    const TEstimate& estimateOf(const TTypeKey& key) const { return m_Types.at(key); }

    // The estimates rounded, as the histogram lists them.
    TTypeMap rounded() const {
        TTypeMap types;
        for (const auto& entry : m_Types) {
            TTypeInfo& type = types[entry.first];
            type.m_BasicType = entry.first.first;
            type.m_ClassId = entry.first.second;
            type.m_Instances = entry.second.count();
            type.m_Bytes = entry.second.bytes();
        }
        return types;
    }

private:
    struct TCached {
        TTypeKey key;
        TEstimate* estimate = nullptr;
    };
    static constexpr size_t kCacheSlots = 1024;

    static size_t slotOf(const TTypeKey& key) {
        uint64_t mixed = (reinterpret_cast<uintptr_t>(key.second) >> 3) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>((mixed >> 40) ^ static_cast<uint64_t>(key.first)) % kCacheSlots;
    }

    std::map<TTypeKey, TEstimate> m_Types;
    std::vector<TCached> m_Cache = std::vector<TCached>(kCacheSlots);
};

// Sums the records of at least minAge by type, in the order types are met;
// each counts for the objects it stands for at the sampling interval.
void countTypes(int64_t minAge, TTypeTotals& totals, std::vector<TTypeKey>& order)
    QUARNEL_REQUIRES(g_CSInstances) {
    const int64_t interval = g_HeapSamplingInterval.load(std::memory_order_relaxed);
    int64_t now = GetTickCount64();
    for (const auto& entry : g_Instances) {
        const TInstanceInfo& record = entry.second;
        // Ages come from the 64-bit clock as read for this record. A record
        // old enough by an earlier reading is old enough by this one, so the
        // clock is read again only for a record that looks too young.
        if (now - record.m_BirthTime < minAge) {
            now = GetTickCount64();
            if (now - record.m_BirthTime < minAge) continue;
        }
        totals.of(record, order).add(record.m_Size, sampleWeight(record.m_Size, interval));
    }
}

void appendLine(std::string& text, const std::string& name, const TTypeInfo& type) {
    appendLineName(text, name);
    text.append(" ").append(std::to_string(type.m_Instances));
    text.append(" ").append(std::to_string(type.m_Bytes)).append("\n");
}

// Visits the types the histogram lists, in its order, with their estimates.
template <typename Visit>
void forEachListedType(int64_t minAge, Visit visit) QUARNEL_REQUIRES(g_CSInstances) {
    TTypeTotals totals;
    std::vector<TTypeKey> order;
    countTypes(minAge, totals, order);
    const TTypeMap types = totals.rounded();
    std::sort(order.begin(), order.end(), CompareClassBySize(types));
    for (const TTypeKey& key : order) {
        const TTypeInfo& type = types.at(key);
        if (type.m_Bytes < kSmallestListedBytes) break;  // every later type is no larger
        std::string name = getTypeName(TJVMInfo::instance()->getClass(type.m_ClassId), type.m_BasicType);
        if (name == "unknown") continue;
        visit(name, type, totals.estimateOf(key));
    }
}
}  // namespace

std::string renderHeapHistogram(int64_t minAge) {
    std::string text;
    forEachListedType(minAge, [&](const std::string& name, const TTypeInfo& type, const TEstimate&) {
        appendLine(text, name, type);
    });
    return text;
}

std::string renderHeapErrors(int64_t minAge) {
    std::string text;
    forEachListedType(minAge, [&](const std::string& name, const TTypeInfo&, const TEstimate& estimate) {
        appendLineName(text, name);
        appendSamplingError(text, estimate);
        text.append("\n");
    });
    return text;
}

jbyteArray heapHistogramArray(JNIEnv* env, jlong minAge) {
    std::string text;
    {
        CLocker<TMutex> lock(g_CSInstances);
        text = renderHeapHistogram(minAge);
    }
    return byteArrayOf(env, text);
}

jbyteArray heapErrorsArray(JNIEnv* env, jlong minAge) {
    std::string text;
    {
        CLocker<TMutex> lock(g_CSInstances);
        text = renderHeapErrors(minAge);
    }
    return byteArrayOf(env, text);
}
