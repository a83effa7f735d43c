// The allocation-site report: the type found by name, its traces merged.
#include "heap/allocation_sites.h"

#include <algorithm>
#include <map>

#include "base/jni_helpers.h"
#include "base/tick_count.h"
#include "heap/allocation_site.h"
#include "heap/instance_table.h"
#include "heap/sample_weight.h"
#include "heap/trace_depth.h"
#include "heap/type_info.h"
#include "registry/jvm_info.h"

namespace {
// The type of the first record whose type name is typeName. Each distinct
// type is named once, however many records it has.
std::optional<TTypeKey> findType(const std::string& typeName) QUARNEL_REQUIRES(g_CSInstances) {
    std::map<TTypeKey, bool> named;  // type -> its name is typeName
    for (const auto& entry : g_Instances) {
        TTypeKey key(jint{entry.second.m_BasicType}, entry.second.m_ClassId);
        auto found = named.try_emplace(key, false);
        if (found.second) {
            auto classRecord = TJVMInfo::instance()->getClass(key.second);
            found.first->second = getTypeName(classRecord, key.first) == typeName;
        }
        if (found.first->second) return key;
    }
    return std::nullopt;
}

// Each trace counts for the objects its record stands for, in its ages too.
void mergeTraces(const TTypeKey& type, TAllocationSite& root, const std::vector<int64_t>& minAges, int64_t now)
    QUARNEL_REQUIRES(g_CSInstances) {
    const int64_t interval = g_HeapSamplingInterval.load(std::memory_order_relaxed);
    for (const auto& entry : g_Instances) {
        const TInstanceInfo& record = entry.second;
        if (record.m_BasicType != type.first || record.m_ClassId != type.second) continue;
        const JVMPI_CallTrace trace = record.trace();
        // A trace that claims no frame (or, from a faulty JVM, a negative
        // count) is no trace; none is longer than its buffer.
        if (!trace.frames || trace.num_frames <= 0) continue;
        const double weight = sampleWeight(record.m_Size, interval);
        TAllocationSite& site = root.add(trace.frames, std::min(trace.num_frames, g_SitesLevel), record.m_Size, weight);
        if (!minAges.empty()) site.addAged(record.m_Size, weight, now - record.m_BirthTime, minAges);
    }
}
}  // namespace

std::optional<TAllocationSite> mergeAllocationSites(const std::string& typeName, const std::vector<int64_t>& minAges,
                                                    int64_t now) {
    std::optional<TTypeKey> type = findType(typeName);
    if (!type) return std::nullopt;
    std::optional<TAllocationSite> root(std::in_place);
    mergeTraces(*type, *root, minAges, now);
    return root;
}

std::optional<std::string> renderAllocationSites(const std::string& typeName) {
    std::optional<TAllocationSite> root = mergeAllocationSites(typeName, {}, GetTickCount64());
    if (!root) return std::nullopt;
    std::string text;
    root->print(text);
    return text;
}

jbyteArray allocationSitesArray(JNIEnv* env, jbyteArray typeName) {
    if (!typeName) return nullptr;
    // Read before the lock: holding g_CSInstances, call nothing of the JVM
    // that need not be called.
    std::string name = textOf(env, typeName);
    std::optional<std::string> text;
    {
        CLocker<TMutex> lock(g_CSInstances);
        text = renderAllocationSites(name);
    }
    return text ? byteArrayOf(env, *text) : nullptr;
}
