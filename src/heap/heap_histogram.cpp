#include "heap/heap_histogram.h"

#include <algorithm>
#include <vector>

#include "agent/tick_count.h"
#include "heap/report_array.h"
#include "heap/type_info.h"
#include "registry/jvm_info.h"

namespace {
constexpr int64_t kSmallestListedBytes = 1024;

// Sums the records of at least minAge by type; `order` gets each type as it
// is first met. Neighbouring records are mostly of one type, so the entry of
// the previous record is tried before the map.
void countTypes(int64_t minAge, TTypeMap& types, std::vector<TTypeKey>& order) REQUIRES(g_CSInstances) {
    TTypeInfo* current = nullptr;
    for (const auto& entry : g_Instances) {
        const TInstanceInfo& record = entry.second;
        // Ages come from the 64-bit clock, read anew for every record.
        if (GetTickCount64() - record.m_BirthTime < minAge) continue;
        if (!current || current->m_BasicType != record.m_BasicType ||
            current->m_ClassId != record.m_ClassId) {
            auto found = types.try_emplace(TTypeKey(record.m_BasicType, record.m_ClassId));
            current = &found.first->second;
            if (found.second) {
                current->m_BasicType = record.m_BasicType;
                current->m_ClassId = record.m_ClassId;
                order.push_back(found.first->first);
            }
        }
        ++current->m_Instances;
        current->m_Bytes += record.m_Size;
    }
}

void appendLine(std::string& text, const std::string& name, const TTypeInfo& type) {
    text.append(name).append(" ").append(std::to_string(type.m_Instances));
    text.append(" ").append(std::to_string(type.m_Bytes)).append("\n");
}
}  // namespace

std::string renderHeapHistogram(int64_t minAge) {
    TTypeMap types;
    std::vector<TTypeKey> order;
    countTypes(minAge, types, order);
    std::sort(order.begin(), order.end(), CompareClassBySize(types));
    std::string text;
    for (const TTypeKey& key : order) {
        const TTypeInfo& type = types.at(key);
        if (type.m_Bytes < kSmallestListedBytes) break;  // every later type is no larger
        std::string name = getTypeName(TJVMInfo::instance()->getClass(type.m_ClassId), type.m_BasicType);
        if (name == "unknown") continue;
        appendLine(text, name, type);
    }
    return text;
}

jbyteArray heapHistogramArray(JNIEnv* env, jlong minAge) {
    std::string text;
    {
        CLocker<TMutex> lock(g_CSInstances);
        text = renderHeapHistogram(minAge);
    }
    return heapReportArray(env, text);
}
